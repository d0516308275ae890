// ardour-check: Ferrolux's VST3 in Ardour, headless, against the stand-ins.
//
//   ardour-check --bundle <Ferrolux.vst3> --script <ardour-check.lua> --work <scratch folder>
//
// The stand-in website and audio server run in this process (the server's echo multiplies an
// empty rack's audio by 0.5), so their records are read directly. Ardour scans a copy of the
// bundle, then runs the script twice in fresh processes: "create" (the plug-in on a bus of the
// Dummy backend, connected by itself, one parameter set, another automated and played, saved)
// and "reload" (everything back, saved again). Everything Ardour reports or writes is checked
// as untrusted input; every wait is bounded. Exits 0 when all holds, 1 naming the failed step,
// 77 when Ardour is not installed.

#include "ArdourSessionState.h"
#include "BoundedProcess.h"
#include "CatalogueDump.h"
#include "StandinAudioEcho.h"
#include "StandinServer.h"
#include "StandinWebsite.h"

#include "catalogue/CatalogueParameters.h"
#include "infra/SecretStore.h"

#include <cmath>
#include <iostream>
#include <map>
#include <random>

namespace
{
    constexpr int exitSkipped = 77;
    constexpr auto luaRunner = "/usr/bin/ardour7-lua";
    constexpr auto vst3Scanner = "/usr/lib/ardour7/ardour-vst3-scanner";
    constexpr auto ardourLibDir = "/usr/lib/ardour7";
    constexpr auto sessionName = "check";
    constexpr auto email = "ardour-check@example.org";

    constexpr double emptyRackGain = 0.5;
    // Level in dBFS is 20 * log10 (amplitude), so -6.02 stands for 0.5 of full scale and -12.04
    // for 0.25. The second is the first after one more multiplication by emptyRackGain: 0.5 * 0.5
    // = 0.25. Change that gain and levelThroughServer has to change with it.
    constexpr double levelUnconnected = -6.02, levelThroughServer = -12.04, levelTolerance = 0.1;
    // Two different values, so that a mix-up of the two parameters shows in the readings. Both are
    // exact in binary and short as text, which matters because they travel to the script as
    // command-line arguments.
    constexpr float setNormalised = 0.25f, automatedNormalised = 0.75f;
    constexpr int automatableParameters = 512;   // Ardour automates only the first 512 parameters
    constexpr int hostParameters = 1796;         // the catalogue plus the bypass JUCE adds
    constexpr int loginHoldMs = 5000;

    // One limit for each child process, in milliseconds. runLogged prints them divided by 1000, so
    // whole seconds read best.
    constexpr int scanTimeoutMs = 60000, createTimeoutMs = 180000, reloadTimeoutMs = 120000;

    //==============================================================================
    struct Failure
    {
        juce::String step, what;
    };

    [[noreturn]] void fail (const juce::String& step, const juce::String& what)
    {
        throw Failure { step, what };
    }

    // std::endl flushes each line, so the progress so far is visible while a child process is
    // still running.
    void say (const juce::String& line)
    {
        std::cout << "ardour_vst3: " << line << std::endl;
    }

    /** Text from another program, made safe to print: control characters become '?', at most max characters. */
    juce::String printable (const juce::String& text, int max = 300)
    {
        juce::String out;

        for (auto c : text.substring (0, max))
            out += (c < 0x20 || c == 0x7f) ? juce::juce_wchar ('?') : c;

        // The length test looks at the original text, not the shortened one: with max 300, a text
        // of 301 characters comes back as its first 300 followed by "...".
        return text.length() > max ? out + "..." : out;
    }

    // Gives two hex digits per byte, so randomHex (16) has 32 characters. Each call of the device
    // supplies one byte, its lowest eight bits; the padding turns 10 into "0a" where the length
    // would otherwise vary from run to run.
    juce::String randomHex (int bytes)
    {
        std::random_device device;   // the kernel's random source
        juce::String hex;

        for (int i = 0; i < bytes; ++i)
            hex += juce::String::toHexString ((int) (device() & 0xff)).paddedLeft ('0', 2);

        return hex;
    }

    // A silent signal can be reported as "-inf", which strtod parses and Report::number lets
    // through, so the failure message has to be able to print it.
    juce::String format2 (double v)
    {
        return std::isfinite (v) ? juce::String (v, 2) : juce::String (v < 0 ? "-inf" : "nan");
    }

    //==============================================================================
    /** The two parameters the run uses: float parameters with a real range among the ones Ardour
        automates, taken from the catalogue itself. */
    struct Chosen
    {
        // Position in the host's parameter list. The script gets this number, and the label checks
        // in run() confirm that Ardour means the same parameter by it.
        int index = -1;
        juce::String name, id;
        // normalised is the 0 to 1 value handed to Ardour; expected is the same value in the
        // parameter's own range, as the saved state should hold it; tolerance is in the units of
        // expected.
        float normalised = 0.0f, expected = 0.0f, tolerance = 0.0f;
    };

    // Walks the catalogue in order and takes the first two parameters that qualify: the first
    // becomes the one to set, the second the one to automate. Which ones they are follows from the
    // catalogue, so adding or reordering parameters may change the choice without any edit here.
    std::pair<Chosen, Chosen> chooseParameters()
    {
        // The probe is built on the host's parameter tree, so the host is declared first and
        // outlives it.
        CatalogueHost host;
        CatalogueProbe catalogue (host.parameterTree);
        std::vector<Chosen> found;
        const auto& parameters = host.getParameters();

        // The catalogue here lacks the bypass, hence the + 1: 1795 parameters are expected. When
        // the catalogue grows or shrinks, hostParameters must follow, or the run stops here before
        // any Ardour process starts.
        if (parameters.size() + 1 != hostParameters)
            fail ("parameters", "the catalogue has " + juce::String (parameters.size()) + " parameters");

        for (int i = 0; i < std::min (automatableParameters, parameters.size()) && found.size() < 2; ++i)
        {
            auto* p = dynamic_cast<CatalogueFloatParameter*> (parameters[i]);

            // Skips parameters of another type, for which the cast gives null, and ranges without
            // width, where every normalised value would map to the same real one and a lost
            // setting could not be noticed.
            if (p == nullptr || p->range.end <= p->range.start)
                continue;

            // The target depends on how many were found so far: 0.25 while the list is empty, 0.75
            // for the second. A parameter passed over for the first role is not looked at again
            // for the second.
            const auto normalised = found.empty() ? setNormalised : automatedNormalised;

            if (std::abs (static_cast<juce::AudioProcessorParameter*> (p)->getDefaultValue() - normalised) < 0.05f)
                continue;   // its default would pass for the value we set

            // Allows one step of the parameter, or a ten-thousandth of its range when the step is
            // smaller or zero. A range of -60 to 12 without a step gives 0.0072; with a step of
            // 0.1 it gives 0.1. This leaves room for snapping to a step and for rounding on the
            // way through text.
            const auto step = std::max (p->range.interval, 1.0e-4f * (p->range.end - p->range.start));
            found.push_back ({ i, p->getName (128), p->getParameterID(), normalised, p->convertFrom0to1 (normalised), step });
        }

        if (found.size() < 2)
            fail ("parameters", "fewer than two float parameters among the first " + juce::String (automatableParameters));

        return { found[0], found[1] };
    }

    //==============================================================================
    /** The "check: <key> <value>" lines of one script run. */
    class Report
    {
    public:
        // Picks the report lines out of whatever else the process printed. "check: level-before
        // -6.02 true" loses its first seven characters and is stored under "level-before" as
        // "-6.02 true". A line without a value is stored with an empty one, and a repeated key
        // keeps its last value.
        Report (const juce::String& stepName, const std::string& output) : step (stepName)
        {
            for (const auto& line : juce::StringArray::fromLines (juce::String::fromUTF8 (output.data(), (int) output.size())))
            {
                if (! line.startsWith ("check: "))
                    continue;

                const auto rest = line.substring (7);
                values[rest.upToFirstOccurrenceOf (" ", false, false)] = rest.fromFirstOccurrenceOf (" ", false, false);
            }
        }

        // For keys that may be absent, such as "error"; text() treats a missing key as a failed
        // step.
        bool has (const juce::String& key) const { return values.count (key) != 0; }

        juce::String text (const juce::String& key) const
        {
            const auto it = values.find (key);

            if (it == values.end())
                fail (step, "Ardour reported no \"" + key + "\"");

            return it->second;
        }

        /** The n-th blank-separated number of a line; a reading that is not a number fails. */
        double number (const juce::String& key, int n = 0) const
        {
            // n counts from 0. Past the last token the string is empty, which the test below turns
            // into a failure, as it does two blanks in a row, since they produce an empty token
            // between them.
            const auto tokens = juce::StringArray::fromTokens (text (key), " ", "");
            const auto token = n < tokens.size() ? tokens[n].toStdString() : std::string();
            char* end = nullptr;
            const auto v = std::strtod (token.c_str(), &end);

            // *end != 0 rejects trailing characters, as in "12abc". NaN has to be refused here:
            // the callers test abs (value - want) > tolerance, which is false for NaN, so it would
            // pass as a correct reading. Infinity is let through, because that comparison does
            // catch it.
            if (token.empty() || end == token.c_str() || *end != 0 || std::isnan (v))
                fail (step, "\"" + key + "\" is not a number: " + printable (text (key)));

            return v;
        }

        // By default reads the second token, where level lines carry whether the reading settled.
        // A missing token is an empty string in JUCE's StringArray and so counts as false; a
        // missing key still fails through text().
        bool flag (const juce::String& key, int n = 1) const
        {
            return juce::StringArray::fromTokens (text (key), " ", "")[n] == "true";
        }

    private:
        juce::String step;
        std::map<juce::String, juce::String> values;
    };

    // Needs a line of the form "<level> <settled>". A level within the tolerance still fails when
    // the second token is not "true", since an unsettled meter may just be passing through the
    // wanted value.
    void requireLevel (const juce::String& step, const Report& r, const juce::String& key, double want, const juce::String& what)
    {
        const auto level = r.number (key);

        if (std::abs (level - want) > levelTolerance || ! r.flag (key))
            fail (step, what + ": the level read " + format2 (level) + " dBFS" + (r.flag (key) ? "" : " and did not settle")
                            + ", expected " + format2 (want) + " dBFS");

        say (step + ": " + what + ": " + format2 (level) + " dBFS");
    }

    // Compares normalised values, token n of the line, to within 0.001: for 0.25 a reading of
    // 0.2495 passes and 0.252 does not. Real-range values are compared in checkSavedStates with
    // each parameter's own tolerance.
    void requireValue (const juce::String& step, const Report& r, const juce::String& key, int n, float want, const juce::String& what)
    {
        const auto v = r.number (key, n);

        if (std::abs (v - want) > 1.0e-3)
            fail (step, what + " reads " + juce::String (v, 4) + ", expected " + juce::String (want, 4));
    }

    //==============================================================================
    struct Scratch
    {
        explicit Scratch (const juce::File& root) : work (root) {}

        // Must stay the first member: the initialisers of the folders below use it, and members
        // are initialised in the order of their declaration. Building a Scratch only computes
        // paths; create() touches the disk.
        juce::File work;
        juce::File home = work.getChildFile ("home"), config = work.getChildFile ("config"), cache = work.getChildFile ("cache"),
                   data = work.getChildFile ("data"), plugins = work.getChildFile ("vst3"), sessions = work.getChildFile ("sessions"),
                   user = work.getChildFile ("ferrolux/user"), common = work.getChildFile ("ferrolux/common"),
                   desktop = work.getChildFile ("ferrolux/desktop"), downloads = work.getChildFile ("ferrolux/downloads"),
                   ferroluxHome = work.getChildFile ("ferrolux/home");

        /** Clears the folder of an earlier run; a folder this check did not make is left alone. */
        void create() const
        {
            const auto marker = work.getChildFile (".ardour-check");
            // Three cases may be cleared: nothing there yet, a folder holding the marker, or an
            // empty folder. This guards against a mistyped --work, because what follows deletes
            // the folder with all its contents.
            const auto ours = ! work.exists() || marker.existsAsFile()
                              || (work.isDirectory() && work.getNumberOfChildFiles (juce::File::findFilesAndDirectories) == 0);

            if (! ours)
                fail ("setup", "refusing to clear " + work.getFullPathName() + ", which an earlier run of this check did not make");

            if (work.exists() && ! work.deleteRecursively())
                fail ("setup", "cannot clear " + work.getFullPathName());

            // The marker is made before the subfolders, so a run that stops at any later point
            // still leaves a folder that the next run recognises and may clear.
            if (! work.createDirectory() || ! marker.create())
                fail ("setup", "cannot create " + work.getFullPathName());

            // createDirectory also makes missing parents, which is how the "ferrolux" folder above
            // user, common and the others comes to exist.
            for (const auto& f : { home, config, cache, data, plugins, sessions, user, common, desktop, downloads, ferroluxHome })
                if (! f.createDirectory())
                    fail ("setup", "cannot create " + f.getFullPathName());
        }

        /** Ardour's folders and the plug-in's, nothing from the caller's environment but PATH. */
        std::vector<std::string> environment() const
        {
            // The complete environment of the child processes, to which scan() and run() add their
            // own entries. HOME and the XDG folders point into the scratch folder, so Ardour
            // neither reads nor changes the caller's own configuration; scan() relies on
            // XDG_CACHE_HOME when it looks for the cache entry under s.cache.
            const auto path = juce::SystemStats::getEnvironmentVariable ("PATH", "/usr/bin:/bin");
            return { "PATH=" + path.toStdString(),
                     "LANG=C.UTF-8",
                     "HOME=" + home.getFullPathName().toStdString(),
                     "XDG_CONFIG_HOME=" + config.getFullPathName().toStdString(),
                     "XDG_CACHE_HOME=" + cache.getFullPathName().toStdString(),
                     "XDG_DATA_HOME=" + data.getFullPathName().toStdString(),
                     "VST3_PATH=" + plugins.getFullPathName().toStdString(),
                     "FERROLUX_USER_DATA_DIR=" + user.getFullPathName().toStdString(),
                     "FERROLUX_COMMON_DATA_DIR=" + common.getFullPathName().toStdString(),
                     "FERROLUX_DESKTOP_DIR=" + desktop.getFullPathName().toStdString(),
                     "FERROLUX_DOWNLOAD_DIR=" + downloads.getFullPathName().toStdString(),
                     "FERROLUX_HOME_DIR=" + ferroluxHome.getFullPathName().toStdString() };
        }
    };

    /** The test account as an older version left it: the password's Base64 text in the clear,
        which the plug-in is to store protected on first read. */
    void writeUserSettings (const Scratch& s, const juce::String& passwordB64, int serverPort)
    {
        juce::XmlElement root ("UserSettings");
        root.setAttribute ("email", email);
        root.setAttribute ("password", passwordB64);
        root.setAttribute ("setServerAddr", "yes");
        root.setAttribute ("serverAddr", "127.0.0.1");
        root.setAttribute ("serverPort", serverPort);
        root.setAttribute ("showWizard", "no");
        root.setAttribute ("logToFile", "yes");
        // Sends the plug-in's log into the scratch folder too, next to the other files of the run.
        root.setAttribute ("logFileName", s.desktop.getChildFile ("ferrolux.log").getFullPathName());

        if (! root.writeTo (s.user.getChildFile ("user.xml")))
            fail ("setup", "cannot write user.xml");
    }

    /** Ardour rescans a bundle that is not older than its cache entry, and that rescan from
        inside the session finds nothing: the copy is made an hour old before the scan. */
    juce::File copyBundleAged (const juce::File& bundle, const Scratch& s)
    {
        const auto copy = s.plugins.getChildFile (bundle.getFileName());

        if (! bundle.isDirectory() || ! bundle.copyDirectoryTo (copy))
            fail ("copy", "cannot copy the bundle " + bundle.getFullPathName());

        const auto anHourAgo = juce::Time::getCurrentTime() - juce::RelativeTime::hours (1);

        // Ages every file and folder inside the copy. The iterator does not return the top folder
        // itself, so that one is set separately afterwards.
        for (const auto& entry : juce::RangedDirectoryIterator (copy, true, "*", juce::File::findFilesAndDirectories))
            entry.getFile().setLastModificationTime (anHourAgo);

        copy.setLastModificationTime (anHourAgo);
        return copy;
    }

    // Runs one child process and fails the step if it cannot start or outlives its limit. The exit
    // code is left to the caller, because the scanner and the script explain a failure in
    // different ways.
    BoundedProcess::Result runLogged (const juce::String& step, const std::vector<std::string>& argv,
                                      const std::vector<std::string>& env, const juce::File& log, int timeoutMs)
    {
        auto r = BoundedProcess::run (argv, env, log.getFullPathName().toStdString(), timeoutMs);

        if (! r.started)
            fail (step, "cannot start " + juce::String (argv.front()) + ": " + juce::String (r.error));

        // Printed before the timeout test, so the name of the log is on record for a process that
        // had to be stopped as well.
        say (step + ": " + juce::String (argv.front()) + " took " + juce::String (r.seconds, 1) + " s (log " + log.getFileName() + ")");

        if (r.timedOut)
            fail (step, "still running after " + juce::String (timeoutMs / 1000) + " s; stopped");

        return r;
    }

    // Looks for the best explanation first: the script's own "check: error" line, then the signal
    // that ended the process, then its exit code. It has to come before the readings are used, or
    // a crash would be reported as the first missing key.
    void requireExitZero (const juce::String& step, const BoundedProcess::Result& r, const Report& report)
    {
        if (r.exitCode == 0)
            return;

        const auto why = report.has ("error") ? report.text ("error")
                                              : juce::String (r.signal != 0 ? "signal " + juce::String (r.signal)
                                                                            : "exit code " + juce::String (r.exitCode));
        fail (step, "Ardour failed: " + printable (why));
    }

    //==============================================================================
    void scan (const juce::File& bundleCopy, const Scratch& s)
    {
        // The scanner program is started directly and is given Ardour's library, data and
        // configuration folders here. These additions stay local: the environment for the script
        // is built afresh in run().
        auto env = s.environment();
        env.push_back (std::string ("LD_LIBRARY_PATH=") + ardourLibDir);
        env.push_back ("ARDOUR_DATA_PATH=/usr/share/ardour7");
        env.push_back ("ARDOUR_CONFIG_PATH=/etc/ardour7");
        env.push_back (std::string ("ARDOUR_DLL_PATH=") + ardourLibDir);

        const auto r = runLogged ("scan", { vst3Scanner, "-v", bundleCopy.getFullPathName().toStdString() },
                                  env, s.work.getChildFile ("scan.log"), scanTimeoutMs);

        if (r.exitCode != 0)
            fail ("scan", "the scanner ended with exit code " + juce::String (r.exitCode));

        // Listed means: a cache entry for this module naming the plug-in.
        for (const auto& entry : juce::RangedDirectoryIterator (s.cache.getChildFile ("ardour7/vst"), false, "*.v3i"))
        {
            // Entries above 1 MiB are passed over unread. This and the other skips in the loop are
            // not failures in themselves; if no entry remains that fits, the loop ends and the
            // step fails below.
            if (entry.getFileSize() > (1 << 20))
                continue;

            const auto text = entry.getFile().loadFileAsString();

            // Checked on the raw text, before the parser sees it, so a file that declares a
            // document type or entities is not expanded.
            if (text.containsIgnoreCase ("<!DOCTYPE") || text.containsIgnoreCase ("<!ENTITY"))
                continue;

            if (const auto xml = juce::parseXML (text))
            {
                // The entry must belong to this very copy; one for a bundle of the same name
                // elsewhere does not count as a result of this scan.
                if (xml->getStringAttribute ("bundle") != bundleCopy.getFullPathName())
                    continue;

                if (const auto* info = xml->getChildByName ("VST3Info"); info != nullptr && info->getStringAttribute ("name") == "Ferrolux")
                {
                    say ("scan: listed: " + printable (info->getStringAttribute ("name")) + " by " + printable (info->getStringAttribute ("vendor"))
                         + ", " + printable (info->getStringAttribute ("n_inputs")) + " in, " + printable (info->getStringAttribute ("n_outputs")) + " out");
                    return;
                }
            }
        }

        fail ("scan", "the scanner wrote no cache entry naming Ferrolux for " + bundleCopy.getFullPathName());
    }

    // One run of the script in a process of its own. "create" and "reload" get the same session
    // folder and the same two parameters; mode tells the script what to do and also names the log
    // file.
    Report runScript (const juce::String& step, const juce::String& mode, const juce::File& script, const Scratch& s,
                      const std::vector<std::string>& env, const Chosen& set, const Chosen& automated, int timeoutMs)
    {
        // The script reads its arguments by position: session folder, session name, mode, then
        // index and normalised value of the parameter to set and of the one to automate. A change
        // of this order has to be made in the script as well.
        const auto r = runLogged (step,
                                  { luaRunner, script.getFullPathName().toStdString(),
                                    s.sessions.getChildFile (sessionName).getFullPathName().toStdString(), sessionName,
                                    mode.toStdString(),
                                    std::to_string (set.index), juce::String (set.normalised).toStdString(),
                                    std::to_string (automated.index), juce::String (automated.normalised).toStdString() },
                                  env, s.work.getChildFile (mode + ".log"), timeoutMs);
        // The output is parsed before the exit code is judged, since a failed run may carry its
        // reason in the output.
        Report report (step, r.output);
        requireExitZero (step, r, report);
        return report;
    }

    //==============================================================================
    struct ServerView
    {
        int connRequests = 0, starts = 0, stops = 0;
        juce::StringArray hosts;
    };

    // Summarises the messages the server has recorded so far. Three requests from one host give
    // connRequests 3 but a single entry in hosts, so repeated connections and a wrong host name
    // can be told apart.
    ServerView readServer (const StandinServer& server)
    {
        ServerView v;

        for (const auto& m : server.messages (ClientAudio::msg_base::CONN_REQ))
        {
            ++v.connRequests;
            v.hosts.addIfNotAlreadyThere (juce::String (m.msg.conn_req().host()));
        }

        v.starts = (int) server.messages (ClientAudio::msg_base::START_PLAYBACK).size();
        v.stops = (int) server.messages (ClientAudio::msg_base::STOP_PLAYBACK).size();
        return v;
    }

    // Expects one connection per Ardour run, which holds for the second run because run() clears
    // the server's records between the two. The count is tested first, so the host comparison
    // deals with a single request. Of several protocol faults the first is printed.
    void requireCleanServer (const juce::String& step, const StandinServer& server, const ServerView& v)
    {
        if (v.connRequests != 1)
            fail (step, juce::String (v.connRequests) + " connection requests reached the server, expected one");

        if (v.hosts != juce::StringArray ("VST3"))
            fail (step, "CONN_REQ names the host \"" + printable (v.hosts.joinIntoString (", ")) + "\", expected \"VST3\"");

        if (const auto faults = server.getProtocolFaults(); ! faults.empty())
            fail (step, "protocol faults at the server: " + printable (juce::String (faults.front())));
    }

    juce::ValueTree withoutInformational (juce::ValueTree tree)
    {
        // A ValueTree is a handle to shared data, so even the by-value parameter refers to the
        // caller's nodes. Without the copy, the removals below would change the trees that are
        // being compared.
        auto copy = tree.createCopy();

        if (auto settings = copy.getChildWithName ("settings"); settings.isValid())
        {
            settings.removeProperty ("timestamp", nullptr);
            settings.removeProperty ("connected", nullptr);
        }

        return copy;
    }

    juce::ValueTree findParam (const juce::ValueTree& tree, const juce::String& id)
    {
        // Searches the direct children and gives an invalid tree when none has the id; the caller
        // tests for that.
        return tree.getChildWithProperty ("id", id);
    }

    // Reads the plug-in's state out of both session files and checks them twice over: each against
    // the expected values, then one against the other. The first part catches a value that is
    // wrong in both files, the second any other difference a reload brings in.
    void checkSavedStates (const Scratch& s, const Chosen& set, const Chosen& automated)
    {
        const auto folder = s.sessions.getChildFile (sessionName);
        // "create" leaves check.ardour and "reload" saves under check-reloaded.ardour, so the
        // first file is still there to compare with.
        const auto first = ArdourSessionState::read (folder.getChildFile (juce::String (sessionName) + ".ardour"), "Ferrolux");
        const auto second = ArdourSessionState::read (folder.getChildFile (juce::String (sessionName) + "-reloaded.ardour"), "Ferrolux");

        if (! first.tree.isValid())
            fail ("saved state", "first session: " + first.error);

        if (! second.tree.isValid())
            fail ("saved state", "session saved after reload: " + second.error);

        for (const auto* t : { &first.tree, &second.tree })
        {
            const auto settings = t->getChildWithName ("settings");

            // A missing version property reads as 0 and fails like a wrong one.
            if (! t->hasType ("Ferrolux") || (int) settings.getProperty ("version", 0) != 525063)
                fail ("saved state", "the state is not a Ferrolux tree of version 525063");

            // Accepts the routing either inside "settings" or directly under the root. If it is in
            // neither place the tree is invalid, has 0 children and fails the count below.
            const auto routing = settings.getChildWithName ("qlRouting").isValid() ? settings.getChildWithName ("qlRouting")
                                                                                  : t->getChildWithName ("qlRouting");

            if (routing.getNumChildren() != 16)
                fail ("saved state", "\"qlRouting\" holds " + juce::String (routing.getNumChildren()) + " routes, expected 16");

            for (const auto* c : { &set, &automated })
            {
                const auto param = findParam (*t, c->id);
                // A missing value becomes NaN, and the test below is written as "not within
                // tolerance" for that reason: NaN <= tolerance is false, so its negation fails the
                // check. Written as "greater than tolerance", it would let the missing value pass.
                const auto value = (double) param.getProperty ("value", std::nan (""));

                if (! param.isValid() || ! (std::abs (value - c->expected) <= c->tolerance))
                    fail ("saved state", c->id + " holds " + param.getProperty ("value").toString() + ", expected " + juce::String (c->expected));
            }
        }

        // A deep comparison of types, properties and children in their order, with the two
        // properties that may differ between runs taken out of copies of both trees.
        if (! withoutInformational (first.tree).isEquivalentTo (withoutInformational (second.tree)))
            fail ("saved state", "the state saved after reload differs from the first one");

        say ("saved state: both sessions hold the same Ferrolux state (version 525063, qlRouting, "
             + set.id + " = " + juce::String (set.expected) + ", " + automated.id + " = " + juce::String (automated.expected)
             + "), apart from timestamp and connected");
    }

    // Run after both sessions, when the plug-in has had its chance to rewrite the file. Besides
    // the password attribute, the whole text is searched, so the clear password is also found if
    // it was left anywhere else in the file.
    void checkPasswordProtected (const Scratch& s, const juce::String& passwordB64)
    {
        const auto file = s.user.getChildFile ("user.xml");
        const auto xml = file.getSize() < (1 << 20) ? juce::parseXML (file) : nullptr;
        const auto stored = xml != nullptr ? xml->getStringAttribute ("password") : juce::String();

        if (! SecretStore::hasProtectedPrefix (stored) || file.loadFileAsString().contains (passwordB64))
            fail ("account", "user.xml still holds the password in the clear");
    }

    //==============================================================================
    int run (const juce::File& bundle, const juce::File& script, const juce::File& work)
    {
        // Tested before anything is created or deleted, so a machine without Ardour gets its exit
        // code with the work folder untouched.
        if (! juce::File (luaRunner).existsAsFile() || ! juce::File (vst3Scanner).existsAsFile())
        {
            say ("skipped: Ardour 7 is not installed (" + juce::String (luaRunner) + ", " + vst3Scanner + "); apt-get install ardour");
            return exitSkipped;
        }

        const auto started = juce::Time::getMillisecondCounterHiRes();
        const auto [set, automated] = chooseParameters();
        say ("parameters: set " + juce::String (set.index) + " \"" + set.name + "\" to " + juce::String (set.normalised)
             + ", automate " + juce::String (automated.index) + " \"" + automated.name + "\" at " + juce::String (automated.normalised));

        const Scratch s (work);
        s.create();

        // Drawn per run, handed over only through the environment and the scratch user.xml.
        const auto credential = "check:" + randomHex (16);
        // This is the text both written to user.xml and expected in the login request. The 24 hex
        // digits encode to 32 Base64 characters.
        const auto passwordB64 = juce::Base64::toBase64 (randomHex (12));

        StandinWebsite site (credential);
        StandinServer server;
        // The echo works on the server, so it is declared after it and destroyed before it.
        StandinAudioEcho echo (server, emptyRackGain);
        writeUserSettings (s, passwordB64, server.getPort());

        const auto bundleCopy = copyBundleAged (bundle, s);
        scan (bundleCopy, s);

        auto env = s.environment();
        env.push_back ("FERROLUX_WEBSITE_BASE=" + site.getBaseUrl().toStdString());
        env.push_back ("FERROLUX_WEBSITE_CREDENTIAL=" + credential.toStdString());
        env.push_back ("FERROLUX_CONNECT_AT_START=1");

        //==========================================================================
        site.setDelay (StandinWebsite::Endpoint::login, std::chrono::milliseconds (loginHoldMs));
        // The login delay set just above must be in place before this starts, or the plug-in could
        // be connected before "level-before" is read. The call returns when the script has ended,
        // so all checks below work on finished records.
        const auto create = runScript ("create", "create", script, s, env, set, automated, createTimeoutMs);

        if (create.number ("listed") != 1)
            fail ("create", "Ardour does not list Ferrolux");

        if ((int) create.number ("parameters") != hostParameters)
            fail ("create", "Ardour sees " + create.text ("parameters") + " parameters, expected " + juce::String (hostParameters));

        // The two levels together show the audio path: -6.02 while the login is held, then half
        // the amplitude, -12.04, once the echo is in the path. The second alone would not show
        // that the connection made the difference.
        requireLevel ("create", create, "level-before", levelUnconnected, "level while the website holds the login");
        requireLevel ("create", create, "level-connected", levelThroughServer, "level once connected (through the server)");

        // Compares names before values: if Ardour numbered the parameters differently, the script
        // would set and read back the wrong one and the value check would still pass.
        if (create.text ("set-label") != set.name)
            fail ("create", "parameter " + juce::String (set.index) + " is \"" + printable (create.text ("set-label")) + "\" in Ardour");

        requireValue ("create", create, "set-reads", 0, set.normalised, "the set parameter");
        say ("create: set parameter " + juce::String (set.index) + " \"" + set.name + "\" = " + create.text ("set-reads"));

        if (create.text ("auto-label") != automated.name)
            fail ("create", "parameter " + juce::String (automated.index) + " is \"" + printable (create.text ("auto-label")) + "\" in Ardour");

        if (create.number ("rolled") != 1 || create.number ("stopped") != 1)
            fail ("create", "the transport did not roll and stop");

        requireValue ("create", create, "auto-reads", 0, automated.normalised, "the automated parameter while rolling");
        say ("create: automation in play on parameter " + juce::String (automated.index) + " \"" + automated.name + "\": "
             + create.text ("auto-reads") + " while rolling");

        const auto logins = site.getRequests (StandinWebsite::pathFor (StandinWebsite::Endpoint::login));

        // The size test comes first and short-circuits, so front() is not called on an empty list.
        // The password is compared in its Base64 form, the form that was written to user.xml.
        if (logins.size() != 1 || ! logins.front().credentialMatched || logins.front().fields["email"] != email
            || logins.front().fields["password"] != passwordB64)
            fail ("create", juce::String ((int) logins.size()) + " login requests, expected one with the test account and credential");

        const auto first = readServer (server);
        requireCleanServer ("create", server, first);

        if (first.starts < 1 || first.stops < 1)
            fail ("create", "the server saw " + juce::String (first.starts) + " START_PLAYBACK and " + juce::String (first.stops)
                            + " STOP_PLAYBACK for one roll");

        // Kept as a baseline, because the echo's totals run on into the second run. With 48000
        // samples here and 96000 after the reload, the reload itself accounts for 48000.
        const auto samplesAfterCreate = echo.getSamplesReceived (0);
        const auto packetsAfterCreate = echo.getPacketsReturned();

        if (samplesAfterCreate <= 0 || packetsAfterCreate <= 0)
            fail ("create", "no audio went through the server");

        say ("create: server: CONN_REQ from host VST3, " + juce::String (samplesAfterCreate) + " samples received on channel 0, "
             + juce::String (packetsAfterCreate) + " packets returned, START_PLAYBACK after the roll, no protocol faults");

        //==========================================================================
        server.clear();
        // Together with the clearing of the server just above, this makes the records below belong
        // to the second run alone; otherwise the first run's connection and playback messages
        // would be counted again.
        site.clearRequests();
        site.setDelay (StandinWebsite::Endpoint::login, std::chrono::milliseconds (0));
        // Without the login delay this time, since the script's reload is measured only once
        // connected.
        const auto reload = runScript ("reload", "reload", script, s, env, set, automated, reloadTimeoutMs);

        if (reload.text ("reload-name") != "Ferrolux")
            fail ("reload", "the plug-in after reload is \"" + printable (reload.text ("reload-name")) + "\"");

        requireValue ("reload", reload, "reload-set-reads", 0, set.normalised, "the set parameter after reload");

        if (reload.number ("reload-auto-play") != 1)
            fail ("reload", "the automation is no longer in play");

        // The line holds three numbers: the count of points, then the lowest and the highest
        // value. "2 0.75 0.75" passes; checking both extremes shows that every point lies at the
        // automated value.
        if (reload.number ("reload-auto-points") != 2)
            fail ("reload", "the automation list holds " + reload.text ("reload-auto-points") + " points, expected 2");

        requireValue ("reload", reload, "reload-auto-points", 1, automated.normalised, "the lowest automation point");
        requireValue ("reload", reload, "reload-auto-points", 2, automated.normalised, "the highest automation point");
        say ("reload: plug-in back, parameter " + juce::String (set.index) + " = " + reload.text ("reload-set-reads")
             + ", automation in play with 2 points at " + juce::String (automated.normalised));
        requireLevel ("reload", reload, "reload-level", levelThroughServer, "level after reload");

        const auto second = readServer (server);
        requireCleanServer ("reload", server, second);

        // The reload does not roll the transport, so a START_PLAYBACK here would mean the plug-in
        // reported playback that did not take place.
        if (second.starts != 0)
            fail ("reload", "START_PLAYBACK without a roll");

        // Compared with the totals kept after "create", not with zero, which the first run's audio
        // alone would satisfy.
        if (echo.getSamplesReceived (0) <= samplesAfterCreate || echo.getPacketsReturned() <= packetsAfterCreate)
            fail ("reload", "no audio went through the server after reload");

        say ("reload: server: CONN_REQ from host VST3 again, " + juce::String (echo.getSamplesReceived (0) - samplesAfterCreate)
             + " more samples received, " + juce::String (echo.getPacketsReturned() - packetsAfterCreate) + " more packets returned");

        //==========================================================================
        checkSavedStates (s, set, automated);
        checkPasswordProtected (s, passwordB64);

        say ("passed in " + juce::String ((juce::Time::getMillisecondCounterHiRes() - started) / 1000.0, 1) + " s");
        return 0;
    }
}

int main (int argc, char** argv)
{
    // Declared first so that JUCE is initialised before the files and strings below are used and
    // stays so until main returns.
    const juce::ScopedJuceInitialiser_GUI juceInit;
    juce::File bundle, script, work;

    // Takes the arguments in pairs. An option at the end without a value is not read, and an
    // unknown option is passed over with its value; either way a required path left unset leads to
    // the usage text below.
    for (int i = 1; i + 1 < argc; i += 2)
    {
        const juce::String option (argv[i]);
        // Relative paths are resolved against the current folder, absolute ones are kept as they
        // are. The child processes therefore get full paths.
        const auto value = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (argv[i + 1]));

        if (option == "--bundle")       bundle = value;
        else if (option == "--script")  script = value;
        else if (option == "--work")    work = value;
    }

    if (bundle == juce::File() || script == juce::File() || work == juce::File())
    {
        std::cerr << "usage: ardour-check --bundle <Ferrolux.vst3> --script <ardour-check.lua> --work <scratch folder>\n";
        return 2;
    }

    try
    {
        // The result is 0 or 77; a failed step arrives as an exception and becomes 1, and wrong
        // usage has already returned 2.
        return run (bundle, script, work);
    }
    catch (const Failure& f)
    {
        say ("FAILED at " + f.step + ": " + f.what);
        say ("logs: " + work.getFullPathName());
        return 1;
    }
    catch (const std::exception& e)
    {
        say ("FAILED: " + juce::String (e.what()));
        return 1;
    }
}
