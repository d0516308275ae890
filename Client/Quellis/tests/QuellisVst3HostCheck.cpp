// Loads the built Quellis VST3 through JUCE's own VST3 host, as a host would: checks what the
// bundle declares, runs audio through it and restores a saved state into a fresh instance.
// Usage: quellis_vst3_host_check <path to Quellis.vst3>. Exits with 0 when every check passes.
#include <juce_audio_processors/juce_audio_processors.h>

#include <pluginterfaces/base/ipluginbase.h>

#include <cstring>
#include <iostream>

namespace
{
int passed = 0;
int failed = 0;

// Carries on after a failure so that one run reports as much as it can. Where later steps depend
// on the result, main() tests it again and returns.
void check (bool condition, const juce::String& what)
{
    std::cout << (condition ? "  ok   " : "  FAIL ") << what << std::endl;
    (condition ? passed : failed)++;
}

// The saved states are compared as exact text, so the CRLF line ends and the blank line after the
// declaration count as much as the attributes.
const juce::String xmlHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n";

/** The Quellis part of the component state: everything before the wrapper's own trailer,
    which starts with a zero byte.
*/
juce::MemoryBlock componentState (const juce::MemoryBlock& hostState, juce::MemoryBlock* trailer = nullptr)
{
    const auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());

    // State without an IComponent element gives an empty block and leaves trailer as it was.
    if (xml == nullptr || xml->getChildByName ("IComponent") == nullptr)
        return {};

    juce::MemoryBlock blob;
    // This is JUCE's own encoding with the size in front, not standard Base64, so
    // withComponentState() writes it back with toBase64Encoding().
    blob.fromBase64Encoding (xml->getChildByName ("IComponent")->getAllSubText());

    const auto* bytes = static_cast<const char*> (blob.getData());
    // The zero byte stays with the trailer. Without one, end is the end of the blob: the whole
    // blob is returned and the trailer becomes empty.
    const auto end = std::find (bytes, bytes + blob.getSize(), '\0');

    if (trailer != nullptr)
        trailer->replaceAll (end, (size_t) (bytes + blob.getSize() - end));

    return juce::MemoryBlock (bytes, (size_t) (end - bytes));
}

// Swaps only the Quellis text inside a state the host has saved, keeping the wrapper's trailer and
// the other elements of the XML. hostState has to contain an IComponent element.
juce::MemoryBlock withComponentState (const juce::MemoryBlock& hostState, const juce::String& quellisXml)
{
    juce::MemoryBlock trailer;
    componentState (hostState, &trailer);

    // The byte count leaves out the string's terminator, so the trailer's own leading zero is the
    // one that ends the XML text.
    juce::MemoryBlock blob (quellisXml.toRawUTF8(), quellisXml.getNumBytesAsUTF8());
    blob.append (trailer.getData(), trailer.getSize());

    auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
    auto* component = xml->getChildByName ("IComponent");
    // componentState() joins all text below the element, so old text left here would run into the
    // new.
    component->deleteAllTextElements();
    component->addTextElement (blob.toBase64Encoding());

    juce::MemoryBlock result;
    juce::AudioProcessor::copyXmlToBinary (*xml, result);
    return result;
}

/** The class entries of the bundle's factory, read straight from the module. */
juce::StringArray factoryClasses (const juce::File& bundle)
{
    juce::StringArray classes;
    juce::DynamicLibrary module;

    if (!module.open (bundle.getChildFile ("Contents/x86_64-linux/Quellis.so").getFullPathName()))
        return classes;

    using EntryFn = bool (*) (void*);
    using ExitFn = bool (*)();
    using FactoryFn = Steinberg::IPluginFactory* (*) ();
    auto entry = reinterpret_cast<EntryFn> (module.getFunction ("ModuleEntry"));
    auto exit = reinterpret_cast<ExitFn> (module.getFunction ("ModuleExit"));
    auto getFactory = reinterpret_cast<FactoryFn> (module.getFunction ("GetPluginFactory"));

    // ModuleEntry runs last in this test, once all three functions are known to exist, so a module
    // that has been entered can also be left through ModuleExit.
    if (entry == nullptr || exit == nullptr || getFactory == nullptr || !entry (module.getNativeHandle()))
        return classes;

    if (auto* factory = getFactory())
    {
        Steinberg::IPluginFactory2* factory2 = nullptr;

        // A successful query adds a reference of its own, so factory2 and factory are each
        // released once.
        if (factory->queryInterface (Steinberg::IPluginFactory2::iid, (void**) &factory2) == Steinberg::kResultOk && factory2 != nullptr)
        {
            for (Steinberg::int32 i = 0; i < factory2->countClasses(); ++i)
            {
                Steinberg::PClassInfo2 info;

                if (factory2->getClassInfo2 (i, &info) == Steinberg::kResultOk)
                    classes.add (juce::String (info.category) + " / " + juce::String (info.name) + " / " + juce::String (info.subCategories) + " / "
                                 + juce::String (info.vendor) + " / " + juce::String (info.version) + " / " + juce::String (info.sdkVersion));
            }

            factory2->release();
        }

        factory->release();
    }

    // Calls the module's ModuleExit, since the local variable hides the C library's exit(). It
    // comes after both releases and before the library is closed; the entries are already copied
    // into JUCE strings.
    exit();
    return classes;
}

// Sends 4096 samples per channel (8 blocks of 512) of seeded noise and compares each block with
// its input at the same positions, so a gain, a delay or a mix of the channels shows up. The first
// difference ends the run.
bool passesAudioThrough (juce::AudioPluginInstance& instance, int seed)
{
    juce::Random random (seed);
    juce::MidiBuffer midi;

    for (int block = 0; block < 8; ++block)
    {
        juce::AudioBuffer<float> buffer (2, 512);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 512; ++i)
                buffer.setSample (c, i, random.nextFloat() * 2.0f - 1.0f);

        // processBlock() overwrites the buffer in place, so the input has to be copied first.
        const auto original = buffer;
        instance.processBlock (buffer, midi);

        // Comparing bytes is stricter than comparing floats: 0.0 and -0.0 would count as
        // different.
        for (int c = 0; c < 2; ++c)
            if (std::memcmp (buffer.getReadPointer (c), original.getReadPointer (c), 512 * sizeof (float)) != 0)
                return false;
    }

    return true;
}

// Returns null after printing the reason if creation fails. The block size of 512 matches the
// blocks of passesAudioThrough().
std::unique_ptr<juce::AudioPluginInstance> load (juce::VST3PluginFormat& format, const juce::PluginDescription& d)
{
    juce::String error;
    auto instance = format.createInstanceFromDescription (d, 48000.0, 512, error);

    if (instance == nullptr)
    {
        std::cout << "  could not load: " << error << std::endl;
        return nullptr;
    }

    instance->enableAllBuses();
    instance->prepareToPlay (48000.0, 512);
    return instance;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: quellis_vst3_host_check <Quellis.vst3>" << std::endl;
        return 2;
    }

    // Declared before the format and the instances so that it is destroyed after them, on the
    // early returns too; JUCE's plug-in hosting needs its message manager.
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, argv[1]);

    check (types.size() == 1, "the bundle holds one plug-in");

    if (types.size() != 1)
        return 1;

    const auto& d = *types[0];
    std::cout << "  found " << d.name << " by " << d.manufacturerName << ", version " << d.version
              << ", category " << d.category << ", in=" << d.numInputChannels << " out=" << d.numOutputChannels << std::endl;

    check (d.name == "Quellis", "its name is Quellis");
    check (d.manufacturerName == "Halvorin", "its maker is Halvorin");
    check (d.version == "1.0.2", "its version is 1.0.2");
    check (d.category == "Fx|Mono|Stereo|Tools", "its categories are Fx|Mono|Stereo|Tools");
    check (!d.isInstrument && d.numInputChannels == 2 && d.numOutputChannels == 2, "a stereo effect");

    const auto classes = factoryClasses (juce::File (argv[1]));

    for (auto& c : classes)
        std::cout << "  class " << c << std::endl;

    // A whole entry has to match, in the order factoryClasses() joins the fields; the controller
    // below is matched by its beginning only.
    check (classes.contains ("Audio Module Class / Quellis / Fx|Mono|Stereo|Tools / Halvorin / 1.0.2 / VST 3.7.12"),
           "the factory registers the effect with its categories and SDK version");
    // JUCE 7.0.5's wrapper has no compatibility entry; the controller is the only other class.
    check (classes.size() == 2 && classes[1].startsWith ("Component Controller Class / Quellis"),
           "beside the controller's entry");

    auto first = load (format, d);
    check (first != nullptr, "an instance loads");

    if (first == nullptr)
        return 1;

    check (first->getName() == "Quellis", "the instance is called Quellis");
    check (passesAudioThrough (*first, 1), "audio passes through bit for bit");

    juce::MemoryBlock saved;
    first->getStateInformation (saved);
    const auto defaultState = xmlHead + "<QuellisState name=\"Source\" userSetName=\"0\" isMono=\"0\" trackName=\"\"/>\r\n";
    check (componentState (saved).toString() == defaultState, "a new instance saves its default state as XML text");

    // A project saved with a typed name and mono on, loaded into a fresh instance.
    const auto typedState = xmlHead + "<QuellisState name=\"Drums &amp; Bass\" userSetName=\"1\" isMono=\"1\" trackName=\"\"/>\r\n";
    auto second = load (format, d);
    check (second != nullptr, "a second instance loads");

    if (second == nullptr)
        return 1;

    // Both temporary blocks live until the call returns, so the pointer stays valid, and both are
    // built from the same input, so the size fits the data.
    second->setStateInformation (withComponentState (saved, typedState).getData(), (int) withComponentState (saved, typedState).getSize());
    juce::MemoryBlock restored;
    second->getStateInformation (restored);
    // The ampersand has to survive unescaping on load and escaping on save for the text to match.
    check (componentState (restored).toString() == typedState, "the restored instance saves the restored state");
    // Mono is on now, yet the two channels of differing noise still have to come out unmixed.
    check (passesAudioThrough (*second, 2), "audio still passes through after the restore");

    first->releaseResources();
    second->releaseResources();
    first.reset();
    second.reset();

    std::cout << passed << " passed, " << failed << " failed" << std::endl;
    return failed == 0 ? 0 : 1;
}
