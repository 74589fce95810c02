#pragma once

#include "VexilEditor.h"

// The editor the processor hands to hosts.
class VexilAudioProcessorEditor : public VexilEditor
{
public:
    using VexilEditor::VexilEditor;
};
