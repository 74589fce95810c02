#pragma once

// Whether a host's state blob may be handed to JUCE's XML reader at all. A blob that fails can
// never be one this processor wrote, and reading it could crash the host, so it is ignored like
// a foreign one.
bool couldBeOurState(const void* data, int sizeInBytes);
