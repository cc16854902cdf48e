#pragma once

#include <libical/ical.h>

#include <cstdlib>
#include <memory>

// RAII for libical's objects: a component tree freed from its root, a
// recurrence iterator, a text the library allocated for its caller.
struct IcalComponentFree
{
    void operator()(icalcomponent* component) const { icalcomponent_free(component); }
};
struct IcalRecurIteratorFree
{
    void operator()(icalrecur_iterator* iterator) const { icalrecur_iterator_free(iterator); }
};
struct IcalTextFree
{
    void operator()(char* text) const { std::free(text); }
};

using IcalComponent = std::unique_ptr<icalcomponent, IcalComponentFree>;
using IcalRecurIterator = std::unique_ptr<icalrecur_iterator, IcalRecurIteratorFree>;
using IcalText = std::unique_ptr<char, IcalTextFree>;
