/*
 * Registers "lakrihang", a subclass of GStreamer's identity element whose change from NULL to
 * READY is intercepted. A single process-wide HoldState, guarded by its mutex, links the test
 * thread to the threads that open elements. The constructor opens a numbered hold; a matching
 * element counts itself in held and blocks on the condition variable until release raises
 * releasedUpTo to that number, then opens or fails as the mode says. output returns a pipeline
 * description that uses the element.
 */
#include "HangingOutput.h"

#include "platform/linux/GstSoundDevice.h"

#include <condition_variable>
#include <mutex>

#include <gst/gst.h>

namespace {

struct HoldState
{
    std::mutex mutex;
    std::condition_variable released;
    bool active = false;
    int hold = 0;         // the latest hold's number
    int releasedUpTo = 0; // every hold up to this number is released
    HangingOutput::Mode mode = HangingOutput::Mode::Hang;
    QByteArray name;
    // Openings counted for the current hold only; the constructor resets it to 0.
    int held = 0;
};

HoldState& holdState()
{
    static HoldState state;
    return state;
}

// Set once in classInit; every transition the subclass does not take over is passed on to it.
GstElementClass* parentClass = nullptr;

GstStateChangeReturn changeState(GstElement* element, GstStateChange transition)
{
    if (transition == GST_STATE_CHANGE_NULL_TO_READY) {
        HoldState& state = holdState();
        std::unique_lock lock(state.mutex);
        // An empty name matches every element; nothing is held once release has cleared active, so
        // later openings pass straight through.
        if (state.active && (state.name.isEmpty() || state.name == GST_OBJECT_NAME(element))) {
            // Refuse returns before held is counted, so held stays 0 under that mode.
            if (state.mode == HangingOutput::Mode::Refuse)
                return GST_STATE_CHANGE_FAILURE;
            ++state.held;
            // The hold's number and mode are copied under the lock, so a new hold made while this
            // opening waits changes neither what it waits for nor what it does afterwards.
            const int hold = state.hold;
            const HangingOutput::Mode mode = state.mode;
            // wait unlocks the mutex while blocked, so release can take it and raise releasedUpTo.
            state.released.wait(lock, [&state, hold] { return state.releasedUpTo >= hold; });
            if (mode == HangingOutput::Mode::HangThenFail)
                return GST_STATE_CHANGE_FAILURE;
        }
    }
    return parentClass->change_state(element, transition);
}

void classInit(gpointer klass, gpointer)
{
    // The parent class is identity's own, whose change_state does the real work.
    parentClass = GST_ELEMENT_CLASS(g_type_class_peek_parent(klass));
    GST_ELEMENT_CLASS(klass)->change_state = changeState;
}

// "identity" whose opening can be held; registered once.
void install()
{
    static std::once_flag once;
    // Both the constructor and output call install, but the type is registered only once per
    // process.
    std::call_once(once, [] {
        GstSoundDevice::initialise();
        GstElementFactory* identity = gst_element_factory_find("identity");
        // Loading the feature makes identity's type available; the query supplies the class and
        // instance sizes the subclass reuses.
        auto* loaded = GST_ELEMENT_FACTORY(gst_plugin_feature_load(GST_PLUGIN_FEATURE(identity)));
        GTypeQuery query;
        g_type_query(gst_element_factory_get_element_type(loaded), &query);
        const GType type =
            g_type_register_static_simple(gst_element_factory_get_element_type(loaded), "LakriHangingIdentity",
                                          query.class_size, classInit, query.instance_size, nullptr, GTypeFlags(0));
        // A null plugin registers the element in this process only, and rank none keeps automatic
        // selection from picking it.
        gst_element_register(nullptr, "lakrihang", GST_RANK_NONE, type);
        gst_object_unref(loaded);
        gst_object_unref(identity);
    });
}

} // namespace

HangingOutput::HangingOutput(Mode mode, const QByteArray& name)
{
    install();
    HoldState& state = holdState();
    const std::lock_guard lock(state.mutex);
    state.active = true;
    // Each hold gets a number above releasedUpTo, so openings wait again after an earlier release.
    ++state.hold;
    state.mode = mode;
    state.name = name;
    state.held = 0;
}

HangingOutput::~HangingOutput()
{
    release();
}

void HangingOutput::release()
{
    HoldState& state = holdState();
    {
        const std::lock_guard lock(state.mutex);
        state.active = false;
        // Raising releasedUpTo to the latest hold frees every waiter, including those of earlier
        // holds.
        state.releasedUpTo = state.hold;
    }
    state.released.notify_all();
}

int HangingOutput::held() const
{
    HoldState& state = holdState();
    const std::lock_guard lock(state.mutex);
    return state.held;
}

QString HangingOutput::output(const QByteArray& name)
{
    install();
    // sync=true makes fakesink consume the stream in real time, as a sound card would.
    return QStringLiteral("lakrihang name=%1 ! fakesink sync=true").arg(QString::fromLatin1(name));
}
