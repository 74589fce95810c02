/*
 * Builds the plug-in window and keeps its display in step with the processor. Changes in the
 * panels update the LCD at once through callbacks, while changes from elsewhere (host tempo,
 * program changes, preset files) are picked up by a 10 Hz timer that compares the processor's
 * state with what was last shown and touches the centre panel only on a difference. Preset buttons
 * go the other way, from the centre panel to the preset actions. Painting and layout both work in
 * fixed design coordinates and share designToWindow, so background and children scale together.
 */
#include "VexilEditor.h"

#include <algorithm>
#include <cmath>

#include "BinaryData.h"
#include "CorvaneColours.h"
#include "CorvaneFonts.h"
#include "EditorZoom.h"
#include "PluginProcessor.h"
#include "TrackedText.h"
#include "presets/PresetFolder.h"

namespace
{
namespace C = CorvaneColours;

constexpr int kDefaultWidth = EditorZoom::designWidth;
constexpr int kDefaultHeight = EditorZoom::designHeight;
constexpr int kHeaderHeight = 78;
constexpr int kFooterHeight = 30;
constexpr int kCentreWidth = 312;
constexpr int kGap = 14;
constexpr int kPresetPollHz = 10;

const juce::String& seriesLine()
{
    static const auto text = juce::String::fromUTF8("AURIX SERIES  \xc2\xb7  DUAL DELAY");
    return text;
}
} // namespace

// The reference cast throws std::bad_cast if the processor is not a VexilAudioProcessor, so no
// editor can exist for another type.
VexilEditor::VexilEditor(juce::AudioProcessor& p, juce::AudioProcessorValueTreeState& state)
    : juce::AudioProcessorEditor(p),
      vexilProcessor(dynamic_cast<VexilAudioProcessor&>(p)),
      panelA(state, 'a'),
      panelB(state, 'b'),
      centre(state),
      setupOverlay(state)
{
    setLookAndFeel(&lookAndFeel);

    panelA.setComponentID("panelA");
    panelB.setComponentID("panelB");
    centre.setComponentID("centre");
    addAndMakeVisible(panelA);
    addAndMakeVisible(panelB);
    addAndMakeVisible(centre);
    setupOverlay.setComponentID("setupOverlay");
    // Added without being shown; the setup button makes it visible and brings it to the front.
    addChildComponent(setupOverlay);

    setupButton.setComponentID("setup");
    setupButton.onClick = [this] {
        setupOverlay.setVisible(true);
        setupOverlay.toFront(true);
    };
    addAndMakeVisible(setupButton);

    zoomButton.setComponentID("zoom");
    zoomButton.setTooltip("Zoom");
    zoomButton.onClick = [this] { showZoomMenu(); };
    addAndMakeVisible(zoomButton);

    // The check runs on the checker's own thread; the editor opens without waiting for it.
    auto& updates = corvane::updater::VexilUpdateChecker::getInstance();
    // Registered before the check starts, so that a quick result is not missed.
    updates.addUpdateListener(this);
    updates.checkForUpdatesAsync(false);

    // The first two calls fill in the LCD state and the preset display; refreshLcd comes last so
    // that it shows the new slot state. The same three calls run once below for the opening
    // display.
    const auto slotChanged = [this] {
        showSlotsOnLcd();
        showPresetSource();
        centre.refreshLcd();
    };
    panelA.onChange = slotChanged;
    panelB.onChange = slotChanged;
    showSlotsOnLcd();
    showPresetSource();
    centre.refreshLcd();

    presetActions.onSourceChanged = [this] { showPresetSource(); };
    centre.onPresetSelected = [this](int id) { presetChosen(id); };
    centre.onSave = [this](int) { presetActions.save(); };
    centre.onSaveAs = [this] { presetActions.chooseSaveAs(); };
    centre.onImport = [this] { presetActions.chooseImport(); };
    centre.onExport = [this] { presetActions.chooseExport(); };
    startTimerHz(kPresetPollHz);

    setResizable(true, true);
    setResizeLimits(944, 608, 1770, 1140);
    getConstrainer()->setFixedAspectRatio((double) kDefaultWidth / (double) kDefaultHeight);
    // Sizing comes last: setSize calls resized, which lays out the children and reads the zoom, so
    // they must be set up by then, and the limits and aspect ratio must be in place.
    const int zoom = EditorZoom::remembered();
    setSize(kDefaultWidth * zoom / 100, kDefaultHeight * zoom / 100);
}

VexilEditor::~VexilEditor()
{
    // The timer and the update listener are stopped first so that neither calls into a
    // half-destroyed editor; the checker is a shared instance that does not belong to this window.
    stopTimer();
    corvane::updater::VexilUpdateChecker::getInstance().removeUpdateListener(this);
    // The base component outlives the lookAndFeel member, so its pointer to it must be cleared
    // here.
    setLookAndFeel(nullptr);
}

// Rounds to hundreds of hertz and then divides by ten: 44100 becomes 441, shown as 44.1, and 96000
// becomes 96.0.
juce::String VexilEditor::footerText(double sampleRate)
{
    // The rate to one decimal of a kilohertz; 48 kHz until the host has said.
    const auto rate = sampleRate > 0.0 ? juce::String(std::round(sampleRate / 100.0) / 10.0, 1) : juce::String("48.0");
    return juce::String::fromUTF8("MIDI IN  \xc2\xb7  ") + rate + " KHZ";
}

void VexilEditor::setZoom(int percent)
{
    if (std::find(EditorZoom::choices.begin(), EditorZoom::choices.end(), percent) == EditorZoom::choices.end())
        return;
    // Only the menu's choice is stored; dragging the window to a new size does not come through
    // here.
    EditorZoom::remember(percent);
    setSize(kDefaultWidth * percent / 100, kDefaultHeight * percent / 100);
}

void VexilEditor::showZoomMenu()
{
    const int current = EditorZoom::percentForWidth(getWidth());
    juce::PopupMenu menu;
    // The percentage doubles as the menu item id, so the callback gets the zoom directly. An id of
    // 0 means the menu was dismissed, so 0 can never be a choice.
    for (const int percent : EditorZoom::choices)
        menu.addItem(percent, juce::String(percent) + " %", true, percent == current);
    // The menu is asynchronous and the editor may be closed while it is open, so the callback
    // holds a SafePointer and checks it before use.
    menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(&zoomButton),
                       [self = juce::Component::SafePointer<VexilEditor>(this)](int percent) {
                           if (self != nullptr && percent != 0)
                               self->setZoom(percent);
                       });
}

juce::AffineTransform VexilEditor::designToWindow() const
{
    // The limits keep the design's ratio; a host that forces another one gets the design centred.
    const float scale = juce::jmin((float) getWidth() / (float) kDefaultWidth, (float) getHeight() / (float) kDefaultHeight);
    if (scale <= 0.0f)
        return {};   // not sized yet: a zero scale is no transform a component can take
    return juce::AffineTransform::scale(scale).translated(((float) getWidth() - scale * (float) kDefaultWidth) / 2.0f,
                                                          ((float) getHeight() - scale * (float) kDefaultHeight) / 2.0f);
}

// Only writes the LCD's state; nothing changes on screen until the caller runs
// centre.refreshLcd(). Index 0 is slot A and 1 is slot B in the processor's calls.
void VexilEditor::showSlotsOnLcd()
{
    auto& lcd = centre.lcdState;
    lcd.algoNameA = panelA.getAlgorithmName();
    lcd.slotOnA = panelA.isSlotOn();
    lcd.octaveOnA = panelA.isOctaveOn();
    lcd.algoNameB = panelB.getAlgorithmName();
    lcd.slotOnB = panelB.isSlotOn();
    lcd.octaveOnB = panelB.isOctaveOn();
    lcd.syncA = panelA.isSynced();
    lcd.syncB = panelB.isSynced();
    lcd.hostTempo = vexilProcessor.getHostTempo();
    lcd.longestA = vexilProcessor.isSyncedTimeAtLongest(0);
    lcd.longestB = vexilProcessor.isSyncedTimeAtLongest(1);
}

void VexilEditor::presetChosen(int itemId)
{
    // An empty name means the id belongs to no user preset, and it is then recalled as a factory
    // item.
    const auto file = centre.userPresetFile(itemId);
    if (file.isNotEmpty())
        presetActions.recallUserPreset(file);
    else
        presetActions.recallFactoryPreset(itemId);
}

bool VexilEditor::showUserPresets()
{
    // Never under the user's hand: an open list is rebuilt once it closes.
    const auto generation = presetLibrary->getGeneration();
    if ((userPresetsListed && generation == listedGeneration) || centre.isPresetListOpen())
        return false;

    // Entries without a file name are left out, because presetChosen takes an empty name to mean a
    // factory preset.
    std::vector<CenterPanel::UserPresetItem> items;
    for (const auto& preset : presetLibrary->getUserPresets())
        if (preset.fileName.isNotEmpty())
            items.push_back({ preset.program, preset.fileName, preset.readable });
    centre.setUserPresets(items);
    listedGeneration = generation;
    userPresetsListed = true;
    return true;
}

void VexilEditor::showPresetSource()
{
    // Must run before the lookup below, since userPresetId searches the list that this call may
    // have just replaced.
    const bool listChanged = showUserPresets();
    const auto source = vexilProcessor.getPresetSource();

    // The list is set only when the sound comes from somewhere else than last shown (or the list
    // itself changed), so that a pick from the list still on its way (the arrows notify
    // asynchronously) is never undone.
    if (! sourceShown || listChanged || ! source.sameOrigin(shownSource))
    {
        using Kind = vexildelay::PresetSource::Kind;
        // Factory ids start at 1 (index 0 gives id 1), which leaves 0 for a sound that is not in
        // the list, such as a user file outside the presets folder. Its name is still shown.
        int itemId = 0;
        if (source.kind == Kind::factory)
            itemId = source.factoryIndex + 1;
        else if (source.kind == Kind::userFile
                 && source.file.getParentDirectory() == vexildelay::PresetFolder::location())
            itemId = centre.userPresetId(source.file.getFileName());
        centre.showPreset(itemId, source.name(), source.modified);
    }
    else if (source.modified != shownSource.modified)
    {
        // Same origin, so only the modified mark changes and the list's selection stays untouched.
        centre.setPresetModified(source.modified);
    }
    shownSource = source;
    sourceShown = true;
}

void VexilEditor::timerCallback()
{
    showPresetSource();

    // The host's tempo arrives with its audio; the LCD and the time knobs follow it here.
    auto& lcd = centre.lcdState;
    // The LCD state doubles as the record of what was last shown, so an unchanged tempo costs no
    // refresh.
    const float tempo = vexilProcessor.getHostTempo();
    const bool longestA = vexilProcessor.isSyncedTimeAtLongest(0), longestB = vexilProcessor.isSyncedTimeAtLongest(1);
    if (tempo != lcd.hostTempo || longestA != lcd.longestA || longestB != lcd.longestB)
    {
        lcd.hostTempo = tempo;
        lcd.longestA = longestA;
        lcd.longestB = longestB;
        centre.refreshLcd();
    }
}

void VexilEditor::paint(juce::Graphics& g)
{
    // Fills the window before the transform is applied, so strips outside a centred design are
    // covered too.
    g.fillAll(C::ink);

    // Drawn at the design size through the window's scale, so lines and text stay sharp.
    g.addTransform(designToWindow());
    const juce::Rectangle<int> bounds(kDefaultWidth, kDefaultHeight);
    const float w = (float) bounds.getWidth(), h = (float) bounds.getHeight();
    // A radial glow centred on the top edge that fades out at 55 % of the height.
    g.setGradientFill(juce::ColourGradient(C::gold.withAlpha(0.1f), w * 0.5f, 0.0f, juce::Colours::transparentBlack,
                                           w * 0.5f, h * 0.55f, true));
    g.fillRect(bounds);
    g.setColour(C::lineNavy);
    // Moved in by half a pixel so that the one-pixel stroke lies wholly inside the design area.
    g.drawRoundedRectangle(bounds.toFloat().withSize(juce::jmax(0.0f, w - 1.0f), juce::jmax(0.0f, h - 1.0f))
                               .translated(0.5f, 0.5f),
                           4.0f, 1.0f);

    const int headerHeight = juce::jmin(bounds.getHeight(), kHeaderHeight);
    g.setColour(C::hairline);
    g.fillRect(0, headerHeight - 1, bounds.getWidth(), 1);

    // The title block: brand, product name and series line, centred over the header.
    const float top = (float) (headerHeight - kHeaderHeight) / 2.0f;
    const float left = (w - 400.0f) / 2.0f;
    g.setFont(CorvaneFonts::sans(9.5f, true));
    g.setColour(C::goldDeep);
    drawTracked(g, "QUELT EFFECTS", { left, top + 8.0f, 400.0f, 16.0f }, 2.1f, juce::Justification::centred);
    g.setFont(CorvaneFonts::display(36.0f));
    g.setColour(C::goldLight);
    drawTracked(g, "VEXIL", { left, top + 22.0f, 400.0f, 36.0f }, 5.5f, juce::Justification::centred);
    g.setFont(CorvaneFonts::sans(10.0f, false));
    g.setColour(C::textMute);
    drawTracked(g, seriesLine(), { left, top + 56.0f, 400.0f, 14.0f }, 2.0f, juce::Justification::centred);

    const int footerHeight = juce::jmin(bounds.getHeight(), kFooterHeight);
    const int footerTop = bounds.getHeight() - footerHeight;
    g.setColour(C::hairline);
    g.fillRect(0, footerTop, bounds.getWidth(), 1);
    g.setFont(CorvaneFonts::mono(9.5f));
    g.setColour(C::textMute);
    const auto footer = juce::Rectangle<int>(22, footerTop, juce::jmax(0, bounds.getWidth() - 44), footerHeight);
    drawTracked(g, footerText(vexilProcessor.getSampleRate()), footer.toFloat(), 1.2f, juce::Justification::right);
}

void VexilEditor::resized()
{
    // Every child is placed at the design size and drawn through the window's scale.
    const auto toWindow = designToWindow();
    // Each child carries the transform itself, so the bounds set below stay in design units at any
    // zoom. A control added to the editor needs to join this list.
    for (auto* c : std::initializer_list<juce::Component*> { &panelA, &panelB, &centre, &setupButton, &zoomButton,
                                                             &setupOverlay })
        c->setTransform(toWindow);

    auto r = juce::Rectangle<int>(kDefaultWidth, kDefaultHeight);
    auto header = r.removeFromTop(kHeaderHeight);
    // The strip of 244 less the 22 margin leaves 222, exactly the setup button (150), the gap (8)
    // and the zoom button (64).
    auto buttons = header.removeFromRight(172 + 72).withTrimmedRight(22);
    setupButton.setBounds(buttons.removeFromRight(150).withSizeKeepingCentre(150, 30));
    buttons.removeFromRight(8);
    zoomButton.setBounds(buttons.removeFromRight(64).withSizeKeepingCentre(64, 30));
    // Set on every resize, so dragging the window updates the figure as well as the menu does.
    zoomButton.setButtonText(juce::String(EditorZoom::percentForWidth(getWidth())) + " %");
    r.removeFromBottom(kFooterHeight);

    auto content = r.withTrimmedLeft(22).withTrimmedRight(22).withTrimmedTop(14).withTrimmedBottom(14);
    const int w = content.getWidth();
    // The 340 is the centre column plus both gaps (312 + 14 + 14) and must change with them. With
    // w = 1000 each panel gets 330; panel B takes whatever remains, including an odd pixel.
    panelA.setBounds(content.removeFromLeft((w - 340) / 2));
    content.removeFromLeft(kGap);
    centre.setBounds(content.removeFromLeft(kCentreWidth));
    content.removeFromLeft(kGap);
    panelB.setBounds(content);

    setupOverlay.setBounds(0, 0, kDefaultWidth, kDefaultHeight);
}

void VexilEditor::updateCheckFinished(const corvane::updater::UpdateInfo& info)
{
    // The look-and-feel draws text buttons in its own colours; the ids are kept for any other look.
    if (info.updateAvailable)
    {
        setupButton.setButtonText(juce::String::fromUTF8("Setup / MIDI  \xe2\x80\xa2  UPDATE"));
        setupButton.setColour(juce::TextButton::textColourOffId, C::goldLight);
        setupButton.setColour(juce::TextButton::buttonColourId, C::gold.withAlpha(0.18f));
    }
    else
    {
        // Undoes the mark, so a later check that finds nothing newer clears an earlier notice.
        setupButton.setButtonText("Setup / MIDI");
        setupButton.setColour(juce::TextButton::textColourOffId, C::textDim);
        setupButton.setColour(juce::TextButton::buttonColourId, C::ink3);
    }
}

void VexilEditor::parentHierarchyChanged()
{
    juce::AudioProcessorEditor::parentHierarchyChanged();

    // There is no peer until the editor sits in a window on the desktop; this runs again whenever
    // the parents change, so the icon is set once one exists.
    if (auto* peer = getTopLevelComponent()->getPeer())
    {
        const auto icon = juce::ImageCache::getFromMemory(BinaryData::vexilicon256_png,
                                                          BinaryData::vexilicon256_pngSize);
        if (icon.isValid())
            peer->setIcon(icon);
    }
}
