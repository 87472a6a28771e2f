// ComponentCast answers as dynamic_cast does, also the second time a type is asked about.

#include <gtest/gtest.h>

#include "engine/core/Component.h"
#include "engine/core/ComponentCast.h"

using namespace engine;

namespace {

struct Shape {
    virtual ~Shape() = default;
    int sides = 3;
};
class Plain : public Component {};
class Base : public Component {};
class Derived : public Base {};
// Component is not the first base, so the cast moves the pointer.
class Drawn : public Shape, public Component {};

}  // namespace

TEST(ComponentCastTest, AnswersAsDynamicCastForEveryTypeAskedTwice) {
    Plain plain;
    Base base;
    Derived derived;
    Drawn drawn;
    Component* all[] = {&plain, &base, &derived, &drawn};
    for (int round = 0; round < 2; ++round) {
        for (Component* c : all) {
            EXPECT_EQ(ComponentCast<Base>(c), dynamic_cast<Base*>(c)) << "round " << round;
            EXPECT_EQ(ComponentCast<Derived>(c), dynamic_cast<Derived*>(c)) << "round " << round;
            EXPECT_EQ(ComponentCast<Shape>(c), dynamic_cast<Shape*>(c)) << "round " << round;
            EXPECT_EQ(ComponentCast<const Shape>(c), dynamic_cast<const Shape*>(c)) << "round " << round;
        }
    }
    EXPECT_EQ(ComponentCast<Shape>(&drawn)->sides, 3);
    EXPECT_EQ(ComponentCast<Base>(nullptr), nullptr);
}
