#include "UpdateManifest.h"

#include <cmath>

#include "InstallerFile.h"
#include "VersionComparison.h"
#include "presets/JsonLimits.h"

namespace corvane::updater
{
namespace
{
    juce::String textOf(const juce::var& manifest, const char* key)
    {
        return manifest.getProperty(key, {}).toString();
    }

    // The first key's text, or the second's when the first is empty.
    juce::String textOf(const juce::var& manifest, const char* key, const char* fallbackKey)
    {
        const auto text = textOf(manifest, key);
        return text.isNotEmpty() ? text : textOf(manifest, fallbackKey);
    }

    void resolveInstaller(const juce::var& manifest, const juce::String& baseUrl, UpdateInfo& info)
    {
        const auto installer = textOf(manifest, "mac_installer");
        const auto url = textOf(manifest, "mac_url");

        if (url.isNotEmpty())
        {
            info.downloadUrl = url;
            info.fileName = installer.isNotEmpty() ? installer : juce::String(InstallerFile::defaultName);
        }
        else if (installer.isNotEmpty())
        {
            info.fileName = installer;
            const auto absolute = installer.startsWithIgnoreCase("http://") || installer.startsWithIgnoreCase("https://");
            info.downloadUrl = absolute ? installer : baseUrl + "/" + installer;
        }
        else
        {
            info.fileName = InstallerFile::defaultName;
            info.downloadUrl = baseUrl + "/" + InstallerFile::defaultName;
        }
    }

    // The announced installer size in whole bytes, refusing what no installer has: a negative
    // size, one that is not finite, or one too large for an exact JSON number (casting such a
    // double to int64 would be undefined). Text holding a number counts as that number.
    bool readSize(const juce::var& value, juce::int64& bytes)
    {
        const auto inRange = [&bytes](double d) {
            if (! std::isfinite(d) || d < 0.0 || d > (double) UpdateManifest::maxInstallerBytes)
                return false;
            bytes = (juce::int64) d;
            return true;
        };

        if (value.isDouble())
            return inRange((double) value);
        if (value.isInt() || value.isInt64() || value.isBool())
            return inRange((double) (juce::int64) value);
        if (value.isString())
        {
            // Digits only, and few enough to convert without overflow.
            const auto text = value.toString().trim();
            const auto digits = text.initialSectionContainingOnly("0123456789");
            if (text.startsWithChar('-') && text.substring(1).containsAnyOf("123456789"))
                return false;
            if (digits.length() > 16)
                return false;
            return inRange((double) digits.getLargeIntValue());
        }
        bytes = 0;   // an object, an array or null: no size announced
        return true;
    }
} // namespace

bool UpdateManifest::read(const juce::String& body, const juce::String& baseUrl, UpdateInfo& info)
{
    if (vexildelay::JsonLimits::nestsDeeperThan(body))
        return false;

    const auto manifest = juce::JSON::parse(body);

    // JUCE reports arrays as objects too; only a real JSON object is a manifest.
    if (manifest.getDynamicObject() == nullptr)
    {
        info.errorMessage = juce::String::fromUTF8("Resposta de atualização inválida.");
        return true;
    }

    juce::int64 sizeBytes = 0;
    if (manifest.hasProperty("size") && ! readSize(manifest["size"], sizeBytes))
        return false;

    info.latestVersion = textOf(manifest, "version", "tag_name");
    info.title = textOf(manifest, "title", "name");
    info.notes = textOf(manifest, "notes", "body");
    info.releaseUrl = textOf(manifest, "url");
    info.updateAvailable = isNewerVersion(info.latestVersion, info.currentVersion);

    resolveInstaller(manifest, baseUrl, info);
    info.sizeBytes = sizeBytes;
    return true;
}

} // namespace corvane::updater
