/*
 * Registers the timeline's track type enum and its nested structs with the data registry, pairing
 * text names with values and members. PlayableBinding is absent because the director builds it on
 * request in outputs().
 */
#include "platform/timeline/Timeline.h"

#include "platform/data/Registry.h"

namespace eng {

REGISTER_ENUM(TimelineTrackType, {{"Camera", TimelineTrackType::Camera},
                                  {"Activation", TimelineTrackType::Activation},
                                  {"Animation", TimelineTrackType::Animation},
                                  {"Signal", TimelineTrackType::Signal}});

// Activation tracks use only the start and end; the camera matters to camera tracks alone.
REGISTER_STRUCT(TimelineClip)
    .field("start", &TimelineClip::start)
    .field("end", &TimelineClip::end)
    .field("camera", &TimelineClip::camera);

REGISTER_STRUCT(TimelineKey)
    .field("time", &TimelineKey::time)
    .field("position", &TimelineKey::position)
    .field("rotation", &TimelineKey::rotation);

REGISTER_STRUCT(TimelineSignal)
    .field("time", &TimelineSignal::time)
    .field("event", &TimelineSignal::event);

// One struct serves every track type, and the type decides which list is read: clips for Camera
// and Activation, keys for Animation, signals for Signal.
REGISTER_STRUCT(TimelineTrack)
    .field("name", &TimelineTrack::name)
    .field("type", &TimelineTrack::type)
    .field("streamName", &TimelineTrack::streamName)
    .field("target", &TimelineTrack::target)
    .field("clips", &TimelineTrack::clips)
    .field("keys", &TimelineTrack::keys)
    .field("signals", &TimelineTrack::signals);

REGISTER_STRUCT(TimelineAsset)
    .field("name", &TimelineAsset::name)
    .field("duration", &TimelineAsset::duration)
    .field("tracks", &TimelineAsset::tracks);

}  // namespace eng
