#pragma once

#include <gst/gst.h>

#include <memory>

// Owns one reference to a GStreamer object (element, bus, pad) and drops it
// when it goes, so no early return leaks a pipeline.
struct GstObjectUnref
{
    void operator()(gpointer object) const
    {
        if (object)
            gst_object_unref(object);
    }
};
template <typename T> using GstHandle = std::unique_ptr<T, GstObjectUnref>;

struct GstMessageUnref
{
    void operator()(GstMessage* message) const
    {
        if (message)
            gst_message_unref(message);
    }
};
using GstMessageHandle = std::unique_ptr<GstMessage, GstMessageUnref>;
