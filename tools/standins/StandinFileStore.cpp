/*
 * Keeps a file tree in memory, answers the client's file messages and simulates transfers and
 * bounces. The tree holds what the status document shows, while files maps full paths to samples;
 * a node may have no samples, as with metadata-only files and running bounces. Changes to a path
 * must therefore reach both. handle() holds the lock for the whole message, so replies leave in
 * the order of the changes, and the nested methods take the same re-entrant lock again. Uploads
 * run from START_TRANSFER through receiveData() to END_TRANSFER; bounces run from startBounce()
 * through repeated stepBounce() calls.
 */
#include "StandinFileStore.h"
#include "StandinServer.h"

#include "ClientAudioIntf.pb.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
    const juce::Identifier nameId ("name");

    std::shared_ptr<ClientAudio::msg_base> makeMessage (ClientAudio::msg_base::id_e id)
    {
        auto msg = std::make_shared<ClientAudio::msg_base>();
        msg->set_id (id);
        return msg;
    }

    // Protobuf strings are UTF-8 and carry their length, so the bytes are decoded explicitly and
    // need no terminator.
    juce::String text (const std::string& s)
    {
        return juce::String::fromUTF8 (s.data(), (int) s.size());
    }
}

StandinFileStore::StandinFileStore (Send s) : send (std::move (s))
{
    // The root's name shows in the status document but not in paths: pathOf() stops below the node
    // that has no parent.
    tree.setProperty (nameId, "root", nullptr);
}

// Makes interleaved samples with a sine of 220 Hz on the first channel, 440 Hz on the second and
// so on, plus a little noise. The random seed depends on the arguments alone, so equal arguments
// give equal audio. The level stays within 0.725 of full scale, so nothing clips.
StandinFileStore::Audio StandinFileStore::makeTone (int numChannels, int sampleRate, int bits, int numFrames, bool isFloat)
{
    Audio audio;
    audio.format = { numChannels, isFloat ? 32 : bits, sampleRate, isFloat };
    audio.samples.resize ((size_t) numChannels * (size_t) numFrames);
    // The largest positive sample value, 32767 at 16 bits; float audio uses plain 1.0.
    const double full = isFloat ? 1.0 : (double) ((1u << (bits - 1)) - 1);
    juce::Random random (1234 + numChannels + bits);

    for (int i = 0; i < numFrames; ++i)
        for (int c = 0; c < numChannels; ++c)
        {
            const double v = 0.7 * std::sin (2.0 * juce::MathConstants<double>::pi * (220.0 * (c + 1)) * i / sampleRate)
                           + 0.05 * (random.nextDouble() - 0.5);
            int32_t sample;

            if (isFloat)
            {
                const auto f = (float) v;
                // Float samples travel in the same int32_t vector as their bit pattern; readers
                // must check isFloat before they interpret a value.
                std::memcpy (&sample, &f, sizeof (sample));
            }
            else
            {
                sample = (int32_t) std::lround (v * full);
            }

            audio.samples[(size_t) (i * numChannels + c)] = sample;
        }

    return audio;
}

// Joins the names from the node up to just below the root, such as "Bounces/Set B/Bounce 1.wav". A
// node taken out of the tree has no parent and gives an empty path, so callers work the path out
// before removing a node or after adding it.
juce::String StandinFileStore::pathOf (const juce::ValueTree& node)
{
    juce::String path;

    for (auto n = node; n.isValid() && n.getParent().isValid(); n = n.getParent())
        path = path.isEmpty() ? n[nameId].toString() : n[nameId].toString() + "/" + path;

    return path;
}

// Finds the node of a path; an empty path means the root, and an unknown one gives an invalid tree
// that callers test with isValid(). Takes no lock itself.
juce::ValueTree StandinFileStore::nodeAt (const juce::String& path) const
{
    if (path.isEmpty())
        return tree;

    // Whole-name match first, so that names holding "/" (the unsafe fixture) are found too.
    for (const auto& child : tree)
        if (child[nameId].toString() == path)
            return child;

    auto node = tree;

    for (auto& segment : juce::StringArray::fromTokens (path, "/", ""))
    {
        node = node.getChildWithProperty (nameId, segment);

        if (! node.isValid())
            return {};
    }

    return node;
}

// Creates the missing folders of a path and returns the innermost one. The last segment is taken
// as the file's name and dropped, so a path without "/" returns the root.
juce::ValueTree StandinFileStore::makeParents (const juce::String& path)
{
    auto node = tree;
    auto segments = juce::StringArray::fromTokens (path, "/", "");
    segments.remove (segments.size() - 1);

    for (auto& segment : segments)
    {
        auto child = node.getChildWithProperty (nameId, segment);

        if (! child.isValid())
        {
            child = juce::ValueTree ("dir");
            child.setProperty (nameId, segment, nullptr);
            node.appendChild (child, nullptr);
        }

        node = child;
    }

    return node;
}

void StandinFileStore::addFolder (const juce::String& path)
{
    const juce::ScopedLock sl (lock);
    // The "x" is the last segment that makeParents() drops; no node of that name is made.
    makeParents (path + "/x");
}

// Writes the properties that follow from the audio and leaves name, state and created_at to the
// callers. For 4800 frames of 24-bit stereo at 48000 Hz it sets a duration of 100 ms and a size of
// 4800 * 2 * 3 = 28800 bytes. The duration is rounded down, and a rate of 0 gives 0 instead of a
// division by zero.
void StandinFileStore::setAudioProperties (juce::ValueTree node, const Audio& audio)
{
    const auto frames = audio.numFrames();
    node.setProperty ("duration_ms", (juce::int64) (audio.format.sampleRate > 0 ? frames * 1000 / audio.format.sampleRate : 0), nullptr);
    node.setProperty ("sample_rate", audio.format.sampleRate, nullptr);
    node.setProperty ("bit_depth", audio.format.bitsPerSample, nullptr);
    node.setProperty ("num_channels", audio.format.numChannels, nullptr);
    node.setProperty ("start_sample", (juce::int64) audio.startSample, nullptr);
    node.setProperty ("size", (juce::int64) (frames * audio.format.numChannels * (audio.format.bitsPerSample / 8)), nullptr);
}

// Adds a file or replaces the audio of one already there, keeping its node and its other
// properties.
void StandinFileStore::addFile (const juce::String& path, Audio audio)
{
    const juce::ScopedLock sl (lock);
    // A name that holds "/" only to climb (the unsafe fixture) stays one entry of the root.
    const bool flat = path.startsWith ("../") || ! path.containsChar ('/');
    auto parent = flat ? tree : makeParents (path);
    const auto name = flat ? path : path.fromLastOccurrenceOf ("/", false, false);
    auto node = parent.getChildWithProperty (nameId, name);

    if (! node.isValid())
    {
        node = juce::ValueTree ("file");
        node.setProperty (nameId, name, nullptr);
        parent.appendChild (node, nullptr);
    }

    // Must come before the next line, which moves the samples out of audio.
    setAudioProperties (node, audio);
    files[path] = std::move (audio);
}

// Adds a node without samples: the file shows in the status, but findAudio() returns nothing and
// neither peaks nor a download are sent for it.
void StandinFileStore::addMetadataFile (const juce::String& path, juce::int64 durationMs)
{
    const juce::ScopedLock sl (lock);
    auto parent = makeParents (path);
    juce::ValueTree node ("file");
    node.setProperty (nameId, path.fromLastOccurrenceOf ("/", false, false), nullptr);
    node.setProperty ("duration_ms", durationMs, nullptr);
    node.setProperty ("sample_rate", 48000, nullptr);
    node.setProperty ("bit_depth", 24, nullptr);
    node.setProperty ("num_channels", 2, nullptr);
    // 48 frames per millisecond at 6 bytes each, for the 24-bit stereo set above: 40 minutes come
    // to 691,200,000 bytes.
    node.setProperty ("size", durationMs * 48 * 6, nullptr);
    parent.appendChild (node, nullptr);
}

// Three file sets' worth of states in one tree: short files with audio, 80 minutes of songs in
// "Set A" that are metadata only, and two seconds of "mix.wav". The first two bounces get creation
// times exactly one day apart, which makes their order by time definite.
void StandinFileStore::loadDefaultFixture()
{
    auto small = makeTone (2, 48000, 24, 4800);
    addFile ("Bounces/Bounce 1.wav", small);
    addFile ("Bounces/Bounce 2.wav", small);
    addFile ("Bounces/Take.wav", small);
    addFile ("Bounces/Set B/Bounce 1.wav", small);

    {
        // nodeAt() does not lock, unlike the addFile() calls around it.
        const juce::ScopedLock sl (lock);
        nodeAt ("Bounces/Bounce 1.wav").setProperty ("created_at", (juce::int64) 1706700000000, nullptr);
        nodeAt ("Bounces/Bounce 2.wav").setProperty ("created_at", (juce::int64) 1706786400000, nullptr);
    }

    addMetadataFile ("File Sets/Set A/Song 1.wav", 40 * 60000);
    addMetadataFile ("File Sets/Set A/Song 2.wav", 30 * 60000);
    addMetadataFile ("File Sets/Set A/Song 3.wav", 10 * 60000);
    addFile ("mix.wav", makeTone (2, 48000, 24, 96000));
}

juce::StringArray StandinFileStore::unsafeNames()
{
    return { "../evil.wav", "a\\b.wav", "c:evil.wav" };
}

// All three names become entries of the root: the first by its "../" prefix, the others because
// they hold no "/".
void StandinFileStore::addUnsafeNames()
{
    for (auto& name : unsafeNames())
        addFile (name, makeTone (1, 48000, 16, 1000));
}

//==============================================================================
juce::String StandinFileStore::statusDocument() const
{
    // Covers the export of the tree, so the document shows one consistent state.
    const juce::ScopedLock sl (lock);
    auto xml = tree.createXml();
    auto body = xml != nullptr ? xml->toString (juce::XmlElement::TextFormat().withoutHeader()) : juce::String();

    // The XML is written without its header, so the declaration put in front here becomes the
    // start of the document.
    if (doctypeInStatus)
        body = "<!DOCTYPE dir [<!ENTITY boom \"boom\">]>\n" + body;

    return body;
}

void StandinFileStore::sendStatus()
{
    auto msg = makeMessage (ClientAudio::msg_base::AUDIO_FILE_STATUS);
    msg->mutable_audio_file_status()->set_status (statusDocument().toStdString());
    send (msg);
}

void StandinFileStore::sendPeaks (const juce::String& path)
{
    const juce::ScopedLock sl (lock);
    auto it = files.find (path);

    // Folders and metadata-only files end here without a message.
    if (it == files.end())
        return;

    const auto& audio = it->second;
    const auto channels = audio.format.numChannels;
    PeakBuilder builder (channels, 512);
    // The samples are stored interleaved, while the builder takes one pointer per channel, so they
    // are sorted into a buffer for each first. These buffers must not be resized once the pointers
    // are taken.
    std::vector<std::vector<float>> planar ((size_t) channels, std::vector<float> ((size_t) audio.numFrames()));
    // Divides by the negative full scale, so -32768 at 16 bits becomes exactly -1.
    const auto scale = audio.format.isFloat ? 1.0f : 1.0f / (float) (1u << (audio.format.bitsPerSample - 1));

    for (int64_t i = 0; i < audio.numFrames(); ++i)
        for (int c = 0; c < channels; ++c)
        {
            const auto v = audio.samples[(size_t) (i * channels + c)];
            float f;

            if (audio.format.isFloat)
                std::memcpy (&f, &v, sizeof (f));
            else
                f = (float) v * scale;

            planar[(size_t) c][(size_t) i] = f;
        }

    std::vector<const float*> pointers;

    for (auto& ch : planar)
        pointers.push_back (ch.data());

    builder.add (pointers.data(), (int) audio.numFrames());
    const auto lists = builder.getPeaks();

    auto msg = makeMessage (ClientAudio::msg_base::AUDIO_FILE_PEAKS);
    auto* p = msg->mutable_audio_file_peaks();
    p->set_file_name (path.toStdString());
    const auto points = lists.empty() ? 0 : (int) lists.front().size();
    // With the switch on, the message announces one point more than the values below supply.
    p->set_num_points (inconsistentPeaks ? points + 1 : points);
    p->set_num_channels (channels);

    // The values go point by point, in each point channel by channel, minimum before maximum. Ten
    // points of stereo make 40 values, and the minimum of point p on channel c is at index (p * 2
    // + c) * 2.
    for (int point = 0; point < points; ++point)
        for (int c = 0; c < channels; ++c)
        {
            p->add_peaks (lists[(size_t) c][(size_t) point].min);
            p->add_peaks (lists[(size_t) c][(size_t) point].max);
        }

    send (msg);
}

void StandinFileStore::sendAllPeaks()
{
    juce::StringArray paths;

    {
        // The paths are copied first, as sendPeaks() locks for itself; a path that disappears in
        // between is skipped there.
        const juce::ScopedLock sl (lock);

        for (auto& f : files)
            paths.add (f.first);
    }

    for (auto& p : paths)
        sendPeaks (p);
}

void StandinFileStore::sendProperty (const juce::String& path, const juce::String& property, const juce::String& value)
{
    auto msg = makeMessage (ClientAudio::msg_base::AUDIO_FILE_PROPERTY);
    auto* p = msg->mutable_audio_file_property();
    p->set_file_name (path.toStdString());
    p->set_property (property.toStdString());
    p->set_value (value.toStdString());
    send (msg);
}

// sendDownload() passes cmd 0 with the length and start before the data, and cmd 1 with zeros
// after it.
void StandinFileStore::sendCmd (int transferId, const juce::String& path, int cmd, int64_t total, int64_t start)
{
    auto msg = makeMessage (ClientAudio::msg_base::AUDIO_FILE_CMD);
    auto* c = msg->mutable_audio_file_cmd();
    c->set_transfer_id (transferId);
    c->set_file_name (path.toStdString());
    c->set_cmd ((ClientAudio::msg_audio_file_cmd::transfer_cmd_e) cmd);
    c->set_total_samples (total);
    c->set_start_sample (start);
    send (msg);
}

//==============================================================================
void StandinFileStore::handle (const ClientAudio::msg_base& msg)
{
    const juce::ScopedLock sl (lock);

    switch (msg.id())
    {
        case ClientAudio::msg_base::AUDIO_FILE_CMD:    receiveCmd (msg); break;
        case ClientAudio::msg_base::AUDIO_FILE_DATA:   receiveData (msg); break;

        case ClientAudio::msg_base::AUDIO_FILE_MOVE:
        {
            auto node = nodeAt (text (msg.audio_file_move().source()));
            auto dest = nodeAt (text (msg.audio_file_move().destination()));

            // A node cannot move into itself or its own subtree. This refuses the root as well,
            // since the other nodes lie below it.
            if (node.isValid() && dest.isValid() && node != dest && ! dest.isAChildOf (node))
            {
                const auto from = pathOf (node);
                node.getParent().removeChild (node, nullptr);
                dest.appendChild (node, nullptr);
                // After the move the node has its new path, so the samples can follow: "mix.wav"
                // moved to "Bounces" gets the key "Bounces/mix.wav".
                renameFiles (from, pathOf (node));
            }

            sendStatus();
            break;
        }

        case ClientAudio::msg_base::AUDIO_FILE_DELETE:
        {
            auto node = nodeAt (text (msg.audio_file_delete().file_name()));

            if (node.isValid() && node != tree)
            {
                // The key has to be read while the node still has its parent.
                files.erase (pathOf (node));
                node.getParent().removeChild (node, nullptr);
            }

            sendStatus();
            break;
        }

        case ClientAudio::msg_base::AUDIO_FILE_RENAME:
        {
            auto node = nodeAt (text (msg.audio_file_rename().file_name()));

            if (node.isValid() && node != tree)
            {
                // Taken before the name changes, because pathOf() builds the path from the current
                // names.
                const auto from = pathOf (node);
                node.setProperty (nameId, text (msg.audio_file_rename().new_name()), nullptr);
                renameFiles (from, pathOf (node));
            }

            sendStatus();
            break;
        }

        case ClientAudio::msg_base::AUDIO_FILE_NEW_DIR:
        {
            auto parent = nodeAt (text (msg.audio_file_new_dir().parent_path()));
            const auto name = text (msg.audio_file_new_dir().dir_name());

            // An empty parent path means the root. A name already in use adds nothing.
            if (parent.isValid() && ! parent.getChildWithProperty (nameId, name).isValid())
            {
                juce::ValueTree dir ("dir");
                dir.setProperty (nameId, name, nullptr);
                parent.appendChild (dir, nullptr);
            }

            sendStatus();
            break;
        }

        case ClientAudio::msg_base::AUDIO_FILE_DUPLICATE:
        {
            const auto path = text (msg.audio_file_duplicate().file_name());
            auto node = nodeAt (path);

            if (node.isValid() && node.getType() == juce::Identifier ("file"))
            {
                auto copy = node.createCopy();
                const auto name = node[nameId].toString();
                // "Song.wav" becomes "Song copy.wav" and "a.b.wav" becomes "a.b copy.wav"; a name
                // without a dot just gets " copy" at its end.
                const auto newName = name.upToLastOccurrenceOf (".", false, false) + " copy"
                                   + (name.containsChar ('.') ? "." + name.fromLastOccurrenceOf (".", false, false) : juce::String());
                copy.setProperty (nameId, newName, nullptr);
                node.getParent().appendChild (copy, nullptr);

                // A file without samples is duplicated as a node alone. pathOf (copy) works here
                // because the copy already has its parent.
                if (files.count (path) > 0)
                    files[pathOf (copy)] = files[path];
            }

            sendStatus();
            break;
        }

        case ClientAudio::msg_base::START_BOUNCE:            startBounce ({}); break;
        case ClientAudio::msg_base::START_FILE_SET_BOUNCE:   startBounce (text (msg.start_file_set_bounce().file_set_dir())); break;
        case ClientAudio::msg_base::CANCEL_BOUNCE:           cancelBounce(); break;
        default: break;
    }
}

// Gives the samples of a renamed or moved file, or of the files below a folder, their new keys.
// From "Bounces" to "Old", "Bounces/Take.wav" becomes "Old/Take.wav". The "/" in the prefix test
// keeps "Set AB" out of a rename of "Set A".
void StandinFileStore::renameFiles (const juce::String& from, const juce::String& to)
{
    // Collected apart, so that the loop cannot meet an entry it has already renamed.
    std::map<juce::String, Audio> moved;

    for (auto it = files.begin(); it != files.end();)
    {
        if (it->first == from || it->first.startsWith (from + "/"))
        {
            moved[to + it->first.substring (from.length())] = std::move (it->second);
            it = files.erase (it);
        }
        else
        {
            ++it;
        }
    }

    for (auto& m : moved)
        files[m.first] = std::move (m.second);
}

void StandinFileStore::receiveCmd (const ClientAudio::msg_base& msg)
{
    const auto& c = msg.audio_file_cmd();
    const auto path = text (c.file_name());

    switch (c.cmd())
    {
        case ClientAudio::msg_audio_file_cmd::START_TRANSFER:
        {
            // A START_TRANSFER with an id still in use starts that transfer over, so the fields
            // are all set again.
            auto& in = incoming[c.transfer_id()];
            in.path = path;
            in.total = c.total_samples();
            in.start = c.start_sample();
            in.decoder = std::make_unique<WavPackBlockDecoder>();
            in.samples.clear();
            break;
        }

        case ClientAudio::msg_audio_file_cmd::END_TRANSFER:
        {
            auto it = incoming.find (c.transfer_id());

            // An end that matches no transfer, names another path or follows undecodable data
            // stores nothing and gets no reply.
            if (it == incoming.end() || it->second.path != path || ! it->second.decoder->hasFormat()
                || it->second.decoder->isBroken())
                break;

            Audio audio;
            audio.format = it->second.decoder->getFormat();
            audio.startSample = it->second.start;
            audio.samples = std::move (it->second.samples);
            // An announced total of 0 accepts whatever length arrived; otherwise the frames must
            // match exactly, so 4799 of 4800 are discarded.
            const auto complete = it->second.total == 0 || audio.numFrames() == it->second.total;
            // Erased after its last use and before the length check, so an incomplete transfer is
            // gone too.
            incoming.erase (it);

            if (! complete)
                break;

            files[path] = std::move (audio);
            auto parent = makeParents (path);
            const auto name = path.fromLastOccurrenceOf ("/", false, false);
            auto node = parent.getChildWithProperty (nameId, name);

            if (! node.isValid())
            {
                node = juce::ValueTree ("file");
                node.setProperty (nameId, name, nullptr);
                parent.appendChild (node, nullptr);
            }

            node.removeProperty ("state", nullptr);
            node.setProperty ("created_at", juce::Time::currentTimeMillis(), nullptr);
            setAudioProperties (node, files[path]);
            // The status goes first, so the client has the file listed before its peaks arrive.
            sendStatus();
            sendPeaks (path);
            break;
        }

        case ClientAudio::msg_audio_file_cmd::REQUEST_DOWNLOAD:
            ++requests;
            sendDownload (path);
            break;

        case ClientAudio::msg_audio_file_cmd::CANCEL_TRANSFER:
        {
            // Recorded even when the id matches no upload, which includes ids of downloads.
            cancelled.push_back (c.transfer_id());

            // Drops uploads that match by id or by path; erase() returns the next position, so the
            // loop does not step on an erased entry.
            for (auto it = incoming.begin(); it != incoming.end();)
                it = (it->first == c.transfer_id() || it->second.path == path) ? incoming.erase (it) : std::next (it);

            break;
        }

        default:
            break;
    }
}

void StandinFileStore::receiveData (const ClientAudio::msg_base& msg)
{
    auto it = incoming.find (msg.audio_file_data().transfer_id());

    // Data can still come in after a cancel or a new connection has dropped its transfer; it is
    // ignored.
    if (it == incoming.end())
        return;

    auto& in = it->second;
    const auto& data = msg.audio_file_data().data();

    if (! in.decoder->addBlock (data.data(), data.size()))
        return;

    // Read after a block was accepted, as the channel count comes from the stream itself.
    const auto channels = in.decoder->getFormat().numChannels;

    while (in.decoder->getAvailableSamples() > 0)
    {
        std::vector<int32_t> chunk ((size_t) channels * 4096);
        const auto n = in.decoder->decode (chunk.data(), 4096);

        // Stops the loop when the decoder reports samples but delivers none, which would otherwise
        // go on forever.
        if (n <= 0)
            break;

        in.samples.insert (in.samples.end(), chunk.begin(), chunk.begin() + (std::ptrdiff_t) n * channels);
    }
}

void StandinFileStore::sendDownload (const juce::String& path)
{
    if (unrequestedTransfer)
    {
        // An extra transfer that the client did not request, opened and ended without data. It
        // uses up an id of its own, so the real download below gets the next one.
        const auto id = nextTransferId++;
        sendCmd (id, "mix.wav", 0, 10, 0);
        sendCmd (id, "mix.wav", 1, 0, 0);
    }

    auto it = files.find (path);

    if (it == files.end())
        return;

    const auto& audio = it->second;
    // The file is packed completely before the first message, because the number of blocks to send
    // depends on how many there are.
    std::vector<std::string> blocks;
    WavPackBlockEncoder encoder;
    encoder.start (audio.format, audio.numFrames(), [&blocks] (const void* data, int n)
    {
        blocks.emplace_back (static_cast<const char*> (data), (size_t) n);
        return true;
    });
    encoder.pack (audio.samples.data(), (int) audio.numFrames());
    encoder.finish();

    const auto id = nextTransferId++;
    sendCmd (id, path, 0, audio.numFrames(), audio.startSample);
    const auto stallAfter = stallDownloadAfterBlocks.load();
    const auto stalls = stallAfter >= 0;
    // Of 8 blocks, a stall value of 3 sends 3 and leaves the transfer open, while shortDownload
    // sends 4 and still ends it. A stall takes precedence, and a value of 0 sends no data at all.
    const auto count = stalls ? std::min (blocks.size(), (size_t) stallAfter)
                              : (shortDownload ? blocks.size() / 2 : blocks.size());

    for (size_t i = 0; i < count; ++i)
    {
        auto msg = makeMessage (ClientAudio::msg_base::AUDIO_FILE_DATA);
        msg->mutable_audio_file_data()->set_transfer_id (id);
        msg->mutable_audio_file_data()->set_data (blocks[i]);
        send (msg);
    }

    if (! stalls)
        sendCmd (endWithWrongTransferId ? id + 1000 : id, path, 1, 0, 0);
}

//==============================================================================
void StandinFileStore::startBounce (const juce::String& setName)
{
    if (runningBounce.isNotEmpty())
        return;

    ++bounceCounter;
    const auto folder = "Bounces/" + (setName.isNotEmpty() ? setName + "/" : juce::String());
    auto parent = makeParents (folder + "x");

    // A new bounce takes the first free "Bounce N.wav" of its folder, as the server names them.
    int n = 1;

    // With the default fixture an empty set name gives "Bounces/Bounce 3.wav", and "Set B" gives
    // "Bounces/Set B/Bounce 2.wav".
    while (parent.getChildWithProperty (nameId, "Bounce " + juce::String (n) + ".wav").isValid())
        ++n;

    runningBounce = folder + "Bounce " + juce::String (n) + ".wav";
    bounceStep = 0;
    juce::ValueTree node ("file");
    node.setProperty (nameId, runningBounce.fromLastOccurrenceOf ("/", false, false), nullptr);
    node.setProperty ("state", "bouncing", nullptr);
    parent.appendChild (node, nullptr);
    sendStatus();

    if (completeBouncesAtOnce)
        while (stepBounce()) {}
}

// Advances the running bounce by one step and returns true while more calls are needed. If
// bounceSteps were 4, four calls would report 0.25, 0.5, 0.75 and 1, and the fifth would store
// half a second of audio and finish.
bool StandinFileStore::stepBounce()
{
    const juce::ScopedLock sl (lock);

    if (runningBounce.isEmpty())
        return false;

    if (++bounceStep <= bounceSteps)
    {
        sendProperty (runningBounce, "progress", juce::String ((double) bounceStep / bounceSteps));
        return true;
    }

    files[runningBounce] = makeTone (2, 48000, 24, 24000);
    auto node = nodeAt (runningBounce);
    node.removeProperty ("state", nullptr);
    node.setProperty ("created_at", juce::Time::currentTimeMillis(), nullptr);
    setAudioProperties (node, files[runningBounce]);
    // Status and peaks go out before COMPLETE_BOUNCE, so the finished file is known when the
    // client hears of the end. The path is cleared in between, after its last use.
    sendStatus();
    sendPeaks (runningBounce);
    runningBounce = {};
    send (makeMessage (ClientAudio::msg_base::COMPLETE_BOUNCE));
    return false;
}

// Removes the unfinished node; there are no samples to erase yet. The client gets the same
// COMPLETE_BOUNCE as after a finished bounce, and the status before it shows that the file is
// gone.
void StandinFileStore::cancelBounce()
{
    if (runningBounce.isEmpty())
        return;

    auto node = nodeAt (runningBounce);

    if (node.isValid())
        node.getParent().removeChild (node, nullptr);

    runningBounce = {};
    sendStatus();
    send (makeMessage (ClientAudio::msg_base::COMPLETE_BOUNCE));
}

//==============================================================================
std::optional<StandinFileStore::Audio> StandinFileStore::findAudio (const juce::String& path) const
{
    const juce::ScopedLock sl (lock);
    auto it = files.find (path);
    return it != files.end() ? std::optional<Audio> (it->second) : std::nullopt;
}

// Lists paths that have samples, in the map's sorted order; folders and metadata-only files are
// left out.
juce::StringArray StandinFileStore::storedPaths() const
{
    const juce::ScopedLock sl (lock);
    juce::StringArray paths;

    for (auto& f : files)
        paths.add (f.first);

    return paths;
}

// Unlike storedPaths(), this also finds folders and files without samples; an empty path finds the
// root.
bool StandinFileStore::hasNode (const juce::String& path) const
{
    const juce::ScopedLock sl (lock);
    return nodeAt (path).isValid();
}

std::vector<int> StandinFileStore::cancelledTransfers() const
{
    const juce::ScopedLock sl (lock);
    return cancelled;
}

int StandinFileStore::downloadRequests() const
{
    const juce::ScopedLock sl (lock);
    return requests;
}

int64_t StandinFileStore::incomingSamples (const juce::String& path) const
{
    const juce::ScopedLock sl (lock);

    // The vector is interleaved, so 9600 stereo values count as 4800 samples. The result is 0
    // until the decoder knows the format, and the floor of 1 guards the division.
    for (auto& [id, in] : incoming)
        if (in.path == path && in.decoder != nullptr && in.decoder->hasFormat())
            return (int64_t) in.samples.size() / std::max (1, in.decoder->getFormat().numChannels);

    return 0;
}

//==============================================================================
void StandinFileStore::forgetTransfers()
{
    const juce::ScopedLock sl (lock);
    incoming.clear();
}

// Routes the file and bounce messages to the store. The callbacks hold a reference to it, so the
// store must outlive them.
void attachFileStore (StandinServer& server, StandinFileStore& store)
{
    using Msg = ClientAudio::msg_base;

    for (auto id : { Msg::AUDIO_FILE_CMD, Msg::AUDIO_FILE_DATA, Msg::AUDIO_FILE_MOVE, Msg::AUDIO_FILE_DELETE,
                     Msg::AUDIO_FILE_RENAME, Msg::AUDIO_FILE_NEW_DIR, Msg::AUDIO_FILE_DUPLICATE,
                     Msg::START_BOUNCE, Msg::START_FILE_SET_BOUNCE, Msg::CANCEL_BOUNCE })
        server.setHandler ((int) id, [&store] (StandinServer&, const Msg& msg) { store.handle (msg); });

    // The order matters here: old uploads go first, so their ids cannot mix with those of the new
    // session, then the status introduces the files whose peaks follow.
    server.setAfterGrant ([&store] (StandinServer&)
    {
        store.forgetTransfers();
        store.sendStatus();
        store.sendAllPeaks();
    });
}
