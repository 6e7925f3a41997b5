// DrawListOwner.h: what a draw list asks of the object that owns it, a maze presentation: the scroll
// position, in cells, by which the list's elements and its hit test are shifted.
#pragma once

class DrawListOwner {
public:
    virtual float get_line_offset() = 0;
    virtual float get_column_offset() = 0;
    virtual ~DrawListOwner() = default;

protected:
    DrawListOwner() = default;
    DrawListOwner(const DrawListOwner&) = default;
    DrawListOwner& operator=(const DrawListOwner&) = default;
};
