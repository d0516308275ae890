/*
 * Builds a processor on temporary folders and collects the messages its session sends in a list
 * guarded by a mutex. The filtered queries work on a copy of that list, so messages can keep
 * arriving while they run.
 */
#include "testing/SessionFixture.h"

void RecordingSink::take (std::shared_ptr<ClientAudio::msg_base> msg, bool immediate)
{
    const std::lock_guard<std::mutex> sl (lock);
    // The time is read under the lock, so list order is also the order of the readings.
    records.push_back ({ std::move (msg), immediate, juce::Time::getMillisecondCounter() });
}

std::vector<RecordingSink::Record> RecordingSink::all() const
{
    const std::lock_guard<std::mutex> sl (lock);
    return records;
}

std::vector<RecordingSink::Record> RecordingSink::withId (ClientAudio::msg_base::id_e id) const
{
    std::vector<Record> found;

    // all() has released the lock before the loop starts; holding it here as well would deadlock,
    // as std::mutex is not recursive.
    for (auto& r : all())
        if (r.msg->id() == id)
            found.push_back (r);

    return found;
}

std::vector<int> RecordingSink::ids() const
{
    std::vector<int> out;

    for (const auto& r : all())
        out.push_back ((int) r.msg->id());

    return out;
}

void RecordingSink::clear()
{
    const std::lock_guard<std::mutex> sl (lock);
    records.clear();
}

SessionFixture::SessionFixture (const juce::String& websiteBase)
{
    // TemporaryFile only picks a path, so the folders must be made before the processor gets them.
    userDir.getFile().createDirectory();
    commonDir.getFile().createDirectory();

    SessionOptions options;
    options.userDataDir = userDir.getFile();
    options.commonDataDir = commonDir.getFile();
    options.fetchServerListAtStart = false;
    options.websiteBase = websiteBase;
    options.sink = sink;
    processor = std::make_unique<MainProcessor> (options);
}

SessionFixture::~SessionFixture()
{
    // The processor goes first, while its folders still exist.
    processor.reset();
    userDir.getFile().deleteRecursively();
    commonDir.getFile().deleteRecursively();
}

std::shared_ptr<Equip> SessionFixture::makeUnit (const juce::String& name, const juce::String& model, int equipId, int meters)
{
    ClientAudio::equip_info info;
    info.set_short_name (name.toStdString());
    info.set_model (model.toStdString());
    info.set_long_name (name.toStdString());
    info.set_equip_id (equipId);
    info.set_channels (2);
    info.set_num_indicators (meters);
    info.set_enabled (true);
    return std::make_shared<Equip> (info, false);
}

juce::RangedAudioParameter& SessionFixture::param (const juce::String& displayName)
{
    // "Input Gain" is looked up as "Input_Gain"; the parameter must exist.
    auto* p = tree().getParameter (displayName.replaceCharacter (' ', '_'));
    jassert (p != nullptr);
    return *p;
}
