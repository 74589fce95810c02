#include "UpdateManifest.h"

#include "InstallerFile.h"
#include "VersionComparison.h"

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
} // namespace

void UpdateManifest::read(const juce::String& body, const juce::String& baseUrl, UpdateInfo& info)
{
    const auto manifest = juce::JSON::parse(body);

    // JUCE reports arrays as objects too; only a real JSON object is a manifest.
    if (manifest.getDynamicObject() == nullptr)
    {
        info.errorMessage = juce::String::fromUTF8("Resposta de atualização inválida.");
        return;
    }

    info.latestVersion = textOf(manifest, "version", "tag_name");
    info.title = textOf(manifest, "title", "name");
    info.notes = textOf(manifest, "notes", "body");
    info.releaseUrl = textOf(manifest, "url");
    info.updateAvailable = isNewerVersion(info.latestVersion, info.currentVersion);

    resolveInstaller(manifest, baseUrl, info);

    if (manifest.hasProperty("size"))
        info.sizeBytes = static_cast<juce::int64>(manifest["size"]);
}

} // namespace corvane::updater
