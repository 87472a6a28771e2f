// libpqxx 6.4 (Debian 12's) drops the libpq result of a BEGIN that finds its connection broken
// before wrapping it, so it is never freed; the store then opens a new connection, as it should.
// The leak's stack, as the sanitizer's fast unwinder sees it, ends inside libpqxx, so that
// library is excused; a leak of our own allocations still fails the tests.
extern "C" const char* __lsan_default_suppressions() { return "leak:libpqxx-6.4.so\n"; }
