// The LV2 plug-in for mono tracks: JUCE's LV2 wrapper compiled once more, under a URI and a name of
// its own, with one input port and two output ports. An LV2 plug-in's ports are fixed, so a mono
// input into the stereo image needs a plug-in of its own; the processor, the editor and JUCE are
// the same shared code as the stereo plug-in's. The build passes VEXIL_LV2_MONO_IN_URI.

// The shared code defines the stereo plug-in's URI for everything it compiles; this module only
// is the mono-in one.
#undef JucePlugin_LV2URI
#define JucePlugin_LV2URI VEXIL_LV2_MONO_IN_URI
#undef JucePlugin_Name
#define JucePlugin_Name "Vexil Delay (Mono In)"
// Defined here only: for the VST3 it would also narrow the layouts hosts may ask for.
#define JucePlugin_PreferredChannelConfigurations { 1, 2 }

#include <juce_audio_plugin_client/juce_audio_plugin_client_LV2.cpp>
