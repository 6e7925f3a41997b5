// Clickable.h: what the input router offers mouse events to, after the mouse targets. Draw lists and
// maze presentations are clickables; they enter and leave the router's registry themselves.
#pragma once

// Mouse events reach receivers in drawable pixels with two flags:
//   press (down, !moved), release (!down, !moved),
//   motion with the left or right button held (down, moved), plain motion (!down, moved).
class Clickable {
public:
    // Returns true when the event is consumed: the router offers it to nobody else.
    virtual bool handle_mouse(int x, int y, bool down, bool moved) = 0;
    virtual ~Clickable() = default;

protected:
    Clickable() = default;
    Clickable(const Clickable&) = default;
    Clickable& operator=(const Clickable&) = default;
};
