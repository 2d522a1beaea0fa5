#pragma once

// Assigns `value` to `field` and, when it differs from the value held before, calls the change
// signal `changed` of `owner`. The store and the collaborators that keep part of its state all
// announce their observed fields this way.
template <typename T, typename Owner>
void assignAnnouncing(T& field, const T& value, Owner& owner, void (Owner::*changed)())
{
    const bool differs = !(field == value);
    field = value;
    if (differs)
        (owner.*changed)();
}
