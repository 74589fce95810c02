/*
 * Builds the middle column and keeps its controls, its LCD and the owner in step. Clicks and list
 * choices arrive in buttonClicked and comboBoxChanged, which move another control or call an
 * installed callback. Routing, spillover, the knobs and bypass reach the processor's parameters
 * through attachments instead. Changes made by the owner go through setUserPresets, showPreset and
 * setPresetModified, which update the controls without notification, so they are not reported back
 * as choices. These paths meet in refreshLcd, which reads the controls afresh, so a control must
 * be updated before it is called.
 */
#include "CenterPanel.h"

#include <algorithm>

#include "CorvaneColours.h"
#include "Fmt.h"
#include "PanelBackground.h"
#include "VexilLists.h"
#include "presets/PresetManager.h"

namespace
{
namespace C = CorvaneColours;

const char* const kMasterActive = "      Master active";   // room on the left for the status light
const char* const kMasterBypass = "      Master bypass";

// The left chevron runs from (8, 2) to its tip at (4, 6) and back to (8, 10); the right one
// mirrors it about x = 6.
std::unique_ptr<juce::Drawable> chevron(bool pointsLeft)
{
    juce::Path p;
    p.startNewSubPath(pointsLeft ? 8.0f : 4.0f, 2.0f);
    p.lineTo(pointsLeft ? 4.0f : 8.0f, 6.0f);
    p.lineTo(pointsLeft ? 8.0f : 4.0f, 10.0f);

    auto drawable = std::make_unique<juce::DrawablePath>();
    drawable->setPath(p);
    // An open path is filled as if it were closed, so any visible fill would turn the chevron into
    // a solid triangle.
    drawable->setFill(juce::Colours::transparentBlack);
    drawable->setStrokeFill(C::textDim);
    drawable->setStrokeType(juce::PathStrokeType(1.7f));
    return drawable;
}

// "P01"-style numbers and "01  Name" list items share the two-digit form.
juce::String twoDigits(int n)
{
    return juce::String(n).paddedLeft('0', 2);
}

const std::vector<vexildelay::PresetData>& factory()
{
    return vexildelay::PresetManager::getFactoryPresets();
}

// A user preset is called by its file's name without the extension, as everywhere else.
juce::String presetName(const juce::String& fileName)
{
    // Only the last dot counts: "Wide.Hall.xml" becomes "Wide.Hall". A name without a dot (-1) or
    // whose only dot comes first (0) is kept whole, so the result is not emptied.
    const int dot = fileName.lastIndexOfChar('.');
    return dot > 0 ? fileName.substring(0, dot) : fileName;
}
} // namespace

CenterPanel::CenterPanel(juce::AudioProcessorValueTreeState& state)
    : apvts(state),
      timeAKnob("Time A", Tone::engineA, Fmt::delayTime, false),
      timeBKnob("Time B", Tone::engineB, Fmt::delayTime, false),
      tapTempo(state),
      masterKnob("Master", Tone::gold, Fmt::db, false)
{
    for (auto* arrow : { &prevButton, &nextButton })
    {
        // The button keeps its own copy of the drawable, so the temporary may be destroyed after
        // this statement.
        arrow->setImages(chevron(arrow == &prevButton).get());
        arrow->setComponentID(arrow->getName());
        arrow->addListener(this);
        addAndMakeVisible(*arrow);
    }

    presetBox.setComponentID("presets");
    addFactoryPresets();
    // Selected silently and before the listener is added, so building the panel does not count as
    // choosing a preset.
    presetBox.setSelectedId(1, juce::dontSendNotification);
    presetBox.addListener(this);
    // A ComboBox reports only a changed selection, so picking the current item would not reach
    // comboBoxChanged. This hook brings that pick to the same callback.
    presetBox.onReselected = [this](int id) {
        if (onPresetSelected)
            onPresetSelected(id);
        refreshLcd();
    };
    addAndMakeVisible(presetBox);

    saveButton.setComponentID("save");
    saveAsButton.setComponentID("saveAs");
    importButton.setComponentID("import");
    exportButton.setComponentID("export");
    for (auto* b : { &saveButton, &saveAsButton, &importButton, &exportButton })
    {
        b->addListener(this);
        addAndMakeVisible(*b);
    }
    lcd.setComponentID("lcd");
    addAndMakeVisible(lcd);

    parallelButton.setComponentID("parallel");
    seriesButton.setComponentID("series");
    for (auto* b : { &parallelButton, &seriesButton })
    {
        b->setClickingTogglesState(true);
        // Within a radio group a click on the lit button leaves it lit, so a click cannot turn
        // both off.
        b->setRadioGroupId(1);
        b->addListener(this);
        addAndMakeVisible(*b);
    }
    parallelButton.setConnectedEdges(juce::Button::ConnectedOnRight);
    seriesButton.setConnectedEdges(juce::Button::ConnectedOnLeft);

    routingBox.setComponentID("routing");
    // The items must be in before the attachment is made, because it turns the parameter's value
    // into an item index using the number of items.
    routingBox.addItemList(VexilLists::routing, 1);
    addChildComponent(routingBox);
    routingAttachment = std::make_unique<ComboAttachment>(apvts, "routing", routingBox);
    routingBox.addListener(this);

    spilloverSwitch.setComponentID("spillover");
    spilloverSwitch.addListener(this);
    addAndMakeVisible(spilloverSwitch);
    spilloverAttachment = std::make_unique<ButtonAttachment>(apvts, "spillover", spilloverSwitch);

    timeAKnob.setComponentID("a_time");
    timeBKnob.setComponentID("b_time");
    tapTempo.setComponentID("tap");
    masterKnob.setComponentID("master_level");
    for (auto* knob : { &timeAKnob, &timeBKnob })
    {
        addAndMakeVisible(*knob);
        // The component id doubles as the parameter id here, so renaming one of these two
        // components also changes the parameter its knob looks for.
        knob->attachTo(apvts, knob->getComponentID());
        // Set after attachTo, so this value stands whatever attaching the knob has put there.
        knob->slider.setDoubleClickReturnValue(true, 0.35);
    }
    addAndMakeVisible(tapTempo);
    addAndMakeVisible(masterKnob);
    masterKnob.attachTo(apvts, "master_level");

    masterButton.setComponentID("master_bypass");
    masterButton.setClickingTogglesState(true);
    masterButton.addListener(this);
    addAndMakeVisible(masterButton);
    masterAttachment = std::make_unique<ButtonAttachment>(apvts, "master_bypass", masterButton);
    // The attachment sends no click when the button already matches the parameter, so the first
    // caption has to be set by hand.
    masterButton.setButtonText(masterButton.getToggleState() ? kMasterBypass : kMasterActive);

    // routingBox got its listener after its attachment, so the initial selection went unheard.
    // This call lights the matching routing button.
    comboBoxChanged(&routingBox);
    refreshLcd();
}

// Ids start at 1 because a ComboBox uses 0 for "nothing selected"; the preset at index 0 is
// therefore item 1, listed as "01  Name".
void CenterPanel::addFactoryPresets()
{
    const auto& presets = factory();
    for (int i = 1; i <= (int) presets.size(); ++i)
        presetBox.addItem(twoDigits(i) + "  " + presets[(size_t) i - 1].name, i);
}

// Rebuilds the list and the id-to-file map together, since both use the same ids. The selection,
// its file and its text are copied first, because clearing would lose them.
void CenterPanel::setUserPresets(const std::vector<UserPresetItem>& presets)
{
    // What is shown now: a user preset is found again by its file, which may have a new number.
    const int selected = presetBox.getSelectedId();
    const auto selectedFile = userPresetFile(selected);
    const auto text = presetBox.getText();

    presetBox.clear(juce::dontSendNotification);
    userPresetFiles.clear();
    addFactoryPresets();
    if (! presets.empty())
    {
        presetBox.addSeparator();
        presetBox.addSectionHeading("User presets");
    }
    for (const auto& preset : presets)
    {
        const int id = preset.program + 1;
        presetBox.addItem(twoDigits(id) + "  " + presetName(preset.fileName), id);
        // An unreadable preset keeps its number and its place in the list, but stepThroughPresets
        // passes over it.
        presetBox.setItemEnabled(id, preset.readable);
        userPresetFiles[id] = preset.fileName;
    }

    // If a user preset had id 7 and its program is now 8, its file leads to the new id 9. A
    // factory preset keeps its id. When the file is gone, the box still shows its name with
    // nothing selected.
    const int again = selectedFile.isNotEmpty() ? userPresetId(selectedFile) : selected;
    if (again != 0 && presetBox.indexOfItemId(again) >= 0)
        presetBox.setSelectedId(again, juce::dontSendNotification);
    else
        presetBox.setText(selectedFile.isNotEmpty() ? presetName(selectedFile) : text, juce::dontSendNotification);
    refreshLcd();
}

juce::String CenterPanel::userPresetFile(int itemId) const
{
    const auto found = userPresetFiles.find(itemId);
    return found != userPresetFiles.end() ? found->second : juce::String();
}

// The map is keyed by id, so finding a file means walking it in id order; the lowest id would win
// if two entries had the same name.
int CenterPanel::userPresetId(const juce::String& fileName) const
{
    for (const auto& [id, file] : userPresetFiles)
        if (file == fileName)
            return id;
    return 0;
}

// Fills in the fields this panel can derive from its own controls and leaves the others, such as
// the sync flags and host tempo, as they were last written. The finished state is then copied to
// the LCD, so writing to lcdState alone shows nothing.
void CenterPanel::refreshLcd()
{
    const int id = presetBox.getSelectedId();
    // Item 3 reads "P03"; with nothing selected the id is 0 and this reads "P00".
    lcdState.presetNumber = "P" + twoDigits(id);
    const auto& presets = factory();
    const auto userFile = userPresetFile(id);
    // Factory ids are told by their range and user ids by the map. For anything else the box's own
    // text is the name, as showPreset and setUserPresets leave it.
    lcdState.presetName = id >= 1 && id <= (int) presets.size() ? presets[(size_t) id - 1].name
                          : userFile.isNotEmpty()                ? presetName(userFile)
                                                                 : presetBox.getText();
    // The full name, where the list and the screen end a long one in "…".
    presetBox.setTooltip(lcdState.presetName);
    lcd.setTooltip(lcdState.presetName);
    // A slot synced to a tempo the host reports takes its time from it: its knob recedes. Without
    // a tempo the knob's time plays, and the knob stays lit.
    timeAKnob.setReceded(lcdState.syncA && lcdState.hostTempo > 0.0f, Tone::engineA);
    timeBKnob.setReceded(lcdState.syncB && lcdState.hostTempo > 0.0f, Tone::engineB);

    lcdState.parallel = routingBox.getSelectedItemIndex() == 0;
    lcdState.spillover = spilloverSwitch.getToggleState();
    lcdState.masterBypass = masterButton.getToggleState();

    lcd.state = lcdState;
    lcd.repaint();
    // The master status light is painted by the panel itself, so repainting the LCD would not
    // update it.
    repaint();
}

void CenterPanel::setPresetModified(bool modified)
{
    lcdState.presetModified = modified;
    saveButton.setToggleState(modified, juce::dontSendNotification);
    refreshLcd();
}

void CenterPanel::showPreset(int itemId, const juce::String& name, bool modified)
{
    if (itemId != 0 && presetBox.indexOfItemId(itemId) >= 0)
        presetBox.setSelectedId(itemId, juce::dontSendNotification);
    else
        presetBox.setText(name, juce::dontSendNotification);   // shown in the list's place, nothing selected
    // Comes after the box is set, because the LCD takes its number and name from the box.
    setPresetModified(modified);
}

void CenterPanel::stepThroughPresets(bool forward)
{
    // Every preset that can be chosen, in list order; the choice arrives through comboBoxChanged.
    std::vector<int> ids;
    for (int i = 0; i < presetBox.getNumItems(); ++i)
        if (const int id = presetBox.getItemId(i); presetBox.isItemEnabled(id))
            ids.push_back(id);
    if (ids.empty())
        return;

    // The list wraps around at both ends. From a sound that is in no list, "next" goes to the
    // first and "prev" to the last.
    const int count = (int) ids.size();
    const auto at = std::find(ids.begin(), ids.end(), presetBox.getSelectedId());
    const int current = at == ids.end() ? (forward ? -1 : count) : (int) (at - ids.begin());
    // Adding count keeps the left side from going negative, where % would give a negative index.
    // With 10 ids, "prev" from the first gives (-1 + 10) % 10 = 9, and "next" from the last gives
    // (10 + 10) % 10 = 0. From no list, "next" starts at -1 and lands on 0; "prev" starts at 10
    // and lands on 9.
    const int next = ((forward ? current + 1 : current - 1) + count) % count;
    presetBox.setSelectedId(ids[(size_t) next], juce::sendNotificationAsync);
}

void CenterPanel::buttonClicked(juce::Button* b)
{
    if (b == &prevButton || b == &nextButton)
    {
        stepThroughPresets(b == &nextButton);
        return;
    }

    if (b == &parallelButton || b == &seriesButton)
    {
        // The buttons do not touch the parameter. They move the hidden box, whose attachment
        // writes it, and comboBoxChanged then sets both buttons from the box, as it also does when
        // the parameter is changed from elsewhere.
        routingBox.setSelectedItemIndex(b == &parallelButton ? 0 : 1, juce::sendNotificationAsync);
        return;
    }

    // Each callback is tested before the call, because calling an empty std::function throws.
    if (b == &saveButton && onSave)
        onSave(presetBox.getSelectedId());
    else if (b == &saveAsButton && onSaveAs)
        onSaveAs();
    else if (b == &importButton && onImport)
        onImport();
    else if (b == &exportButton && onExport)
        onExport();

    masterButton.setButtonText(masterButton.getToggleState() ? kMasterBypass : kMasterActive);
    refreshLcd();
}

void CenterPanel::comboBoxChanged(juce::ComboBox* box)
{
    if (box == &routingBox)
    {
        const bool parallel = routingBox.getSelectedItemIndex() == 0;
        // Set without notification, or the buttons would call buttonClicked and move the box
        // again.
        parallelButton.setToggleState(parallel, juce::dontSendNotification);
        seriesButton.setToggleState(! parallel, juce::dontSendNotification);
    }
    else if (box == &presetBox && onPresetSelected)
    {
        onPresetSelected(presetBox.getSelectedId());
    }
    refreshLcd();
}

void CenterPanel::paint(juce::Graphics& g)
{
    PanelBackground::body(g, getLocalBounds());

    // The light lies beneath the button, since children are painted over their parent. It shows
    // only while the button's background lets it through.
    const auto light = juce::Point<float>((float) masterButton.getX() + 22.0f,
                                          (float) masterButton.getBounds().getCentreY());
    const auto colour = masterButton.getToggleState() ? C::warn : C::ok;
    g.setColour(colour.withAlpha(0.4f));
    g.fillEllipse(juce::Rectangle<float>(16.0f, 16.0f).withCentre(light));
    g.setColour(colour);
    g.fillEllipse(juce::Rectangle<float>(10.0f, 10.0f).withCentre(light));
}

void CenterPanel::resized()
{
    auto r = getLocalBounds().reduced(16, 14);
    const int width = r.getWidth();

    auto presetRow = r.removeFromTop(32);
    prevButton.setBounds(presetRow.removeFromLeft(32));
    nextButton.setBounds(presetRow.removeFromRight(32));
    presetBox.setBounds(presetRow.reduced(6, 0));

    r.removeFromTop(8);
    auto actions = r.removeFromTop(24);
    // Three gaps of 6 px make the 18. Export takes what is left and so absorbs the rounding: at a
    // width of 300 the first three get 70 px and Export 72.
    const int actionWidth = (width - 18) / 4;
    for (auto* b : { &saveButton, &saveAsButton, &importButton })
    {
        b->setBounds(actions.removeFromLeft(actionWidth));
        actions.removeFromLeft(6);
    }
    exportButton.setBounds(actions);

    r.removeFromTop(10);
    lcd.setBounds(r.removeFromTop(186));

    r.removeFromTop(10);
    auto routingRow = r.removeFromTop(24);
    parallelButton.setBounds(routingRow.removeFromLeft(width / 2));
    seriesButton.setBounds(routingRow);

    r.removeFromTop(6);
    spilloverSwitch.setBounds(r.removeFromTop(24).withSizeKeepingCentre(130, 24));

    r.removeFromTop(10);
    auto timeRow = r.removeFromTop(82);
    timeAKnob.setBounds(timeRow.removeFromLeft(84));
    timeBKnob.setBounds(timeRow.removeFromRight(84));
    // What remains between the two 84 px knobs. The tap pad is 96 px wide from 104 up; below that
    // it keeps 4 px free on each side, so 100 gives 92. Both rules give 96 at 104, so the width
    // does not jump.
    const int middle = width - 168;
    tapTempo.setBounds(timeRow.withSizeKeepingCentre(middle < 104 ? middle - 8 : 96, 76));

    r.removeFromTop(8);
    // Taken from the bottom before the knob is placed, so any spare height ends up around the
    // master knob.
    masterButton.setBounds(r.removeFromBottom(38));
    r.removeFromBottom(8);
    masterKnob.setBounds(r.withSizeKeepingCentre(90, 90));
}
