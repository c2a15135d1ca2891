#pragma once

namespace quorvex {

// Told by the frame decoder once per frame, when the frame's last data byte has arrived and before
// its checksum is known: the link supervision counts frames with it. A direct call, because it
// happens 240 times a second.
class FrameListener
{
public:
    virtual ~FrameListener() = default;
    virtual void frameSeen() = 0;
};

} // namespace quorvex
