#pragma once
// The errors the services name, each answered with its own status in one place (the router);
// anything else thrown is a bug, answered 500 with the request's id.

#include <stdexcept>
#include <string>

namespace server {

enum class ServiceFault {
    // The player's token is not known: 401.
    UnknownPlayer,
    // Another request changed the same thing first: 409.
    Conflict,
    // The database does not answer (down, restarting, out of connections, a statement timed
    // out): 503 with Retry-After; the client tries again later.
    Unavailable,
    // Too much work waiting (verifications in flight): 503 with Retry-After.
    Busy,
};

class ServiceError : public std::runtime_error {
public:
    ServiceError(ServiceFault fault, const std::string& what) : std::runtime_error(what), m_fault(fault) {}
    ServiceFault Fault() const { return m_fault; }

private:
    ServiceFault m_fault;
};

}  // namespace server
