// Speech and the output volume against a real sound server: a private PulseAudio with a silent
// sink (which takes samples at the pace of a sound card), started for this binary on a socket
// of its own. The last test stops the server. The set-up script installs the server except
// beside PipeWire's; without it the tests are skipped.
#include "kit/media/AudioSession.h"
#include "kit/media/SpeechSynthesizer.h"
#include "support/SpeechRecorder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

using test::SpeechRecorder;
using test::waitUntil;

namespace {

// True when pactl exits with 0. It finds the server through PULSE_SERVER, so SetUp must have set
// that first. The arguments go to the shell as they are, without quoting.
bool pactl(const std::string& arguments) {
    return std::system(("pactl " + arguments + " >/dev/null 2>&1").c_str()) == 0;
}

class SoundServer : public ::testing::Environment {
public:
    static SoundServer* instance;

    // Without pulseaudio on the PATH this returns early and running_ stays false, which makes each
    // WithSoundServer test skip instead of fail.
    void SetUp() override {
        if (std::system("command -v pulseaudio >/dev/null 2>&1") != 0)
            return;
        std::string folder = (std::filesystem::temp_directory_path() / "kit-pulse-XXXXXX").string();
        // mkdtemp writes the final name over the X's, so it needs the string's own writable
        // buffer.
        ASSERT_TRUE(mkdtemp(folder.data()));
        folder_ = folder;
        const std::string socket = folder_ + "/native";
        pid_ = fork();
        ASSERT_GE(pid_, 0);
        if (pid_ == 0) {
            // It goes when the tests go, however they end; its files stay in the folder and
            // its chatter goes nowhere.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            setenv("HOME", folder_.c_str(), 1);
            setenv("XDG_RUNTIME_DIR", folder_.c_str(), 1);
            setenv("XDG_CONFIG_HOME", folder_.c_str(), 1);
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
            const std::string protocol = "module-native-protocol-unix auth-anonymous=1 socket=" + socket;
            // With -n the default start-up script is not read, so the modules named here are what
            // gets loaded. The negative idle time keeps the server alive while no client is
            // connected.
            execlp("pulseaudio", "pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1",
                   "--disable-shm=yes", "--use-pid-file=no", "-L", "module-null-sink sink_name=kit_test",
                   "-L", protocol.c_str(), static_cast<char*>(nullptr));
            // Reached only if execlp failed. _exit leaves the child at once, without running the
            // exit handlers copied from the test process.
            _exit(127);
        }
        // Set in the parent too, before anything connects, so that pactl and the code under test
        // both reach this socket.
        setenv("PULSE_SERVER", ("unix:" + socket).c_str(), 1);
        ASSERT_TRUE(waitUntil([] { return pactl("info"); }, 15000)) << "the sound server did not start";
        running_ = true;
    }

    bool running() const { return running_; }

    void TearDown() override {
        stop();
        std::error_code ec;
        if (!folder_.empty())
            std::filesystem::remove_all(folder_, ec);
    }

    // May be called twice: the last test stops the server and TearDown calls this again. The guard
    // matters, as kill with 0 or -1 would signal a whole group or every process it may reach.
    // waitpid makes sure that the server has gone on return.
    void stop() {
        if (pid_ <= 0)
            return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
        running_ = false;
    }

private:
    std::string folder_;
    pid_t pid_ = -1;
    bool running_ = false;
};

struct WithSoundServer : ::testing::Test {
    void SetUp() override {
        if (!SoundServer::instance->running())
            GTEST_SKIP() << "no private sound server: pulseaudio is not installed";
    }
};

// Runs before main, so the environment is registered in time for RUN_ALL_TESTS. GoogleTest owns
// and deletes the object.
SoundServer* SoundServer::instance =
    static_cast<SoundServer*>(::testing::AddGlobalTestEnvironment(new SoundServer));

// An unknown volume matches no expected value, not even 0.
bool volumeIs(float expected) {
    const auto volume = kit::AudioSession::shared().outputVolume();
    return volume && std::fabs(*volume - expected) < 0.01f;
}

// Speaks one utterance to its end; answers its playback report.
kit::SpeechSynthesizer::PlaybackReport speakToTheEnd(SpeechRecorder& recorder,
                                                     const kit::SpeechUtterancePtr& u) {
    kit::SpeechSynthesizer::PlaybackReport report;
    // The observer writes to a local by reference, so it must be taken off before this function
    // returns. That is one reason for EXPECT below: a failed wait still reaches the reset.
    kit::SpeechSynthesizer::setPlaybackObserverForTesting(
        [&](const kit::SpeechSynthesizer::PlaybackReport& r) { report = r; });
    kit::SpeechSynthesizer synthesizer;
    synthesizer.setDelegate(&recorder);
    synthesizer.speak(u);
    EXPECT_TRUE(waitUntil([&] { return recorder.ended(u); }));
    kit::SpeechSynthesizer::setPlaybackObserverForTesting(nullptr);
    return report;
}

} // namespace

TEST_F(WithSoundServer, VolumeFollowsTheDefaultSink) {
    ASSERT_TRUE(pactl("set-sink-volume kit_test 40%"));
    // The first question waits for the server's first answer.
    EXPECT_TRUE(volumeIs(0.4f)) << kit::AudioSession::shared().outputVolume().value_or(-1);
    // The order counts: unmuting must bring back the 25% set by the first case, and nothing in
    // between sets it again.
    const struct {
        std::string change;
        float volume;
    } cases[] = {
        {"set-sink-volume kit_test 25%", 0.25f},
        {"set-sink-mute kit_test 1", 0.0f},
        {"set-sink-mute kit_test 0", 0.25f},
        {"set-sink-volume kit_test 150%", 1.0f}, // louder than normal is full
        {"set-sink-volume kit_test 0%", 0.0f},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(pactl(c.change)) << c.change;
        EXPECT_TRUE(waitUntil([&] { return volumeIs(c.volume); }, 5000)) << c.change;
    }
}

TEST_F(WithSoundServer, SpeechGoesThroughItAtItsPace) {
    SpeechRecorder recorder;
    auto u = test::frenchUtterance("il ou elle parle");
    const auto report = speakToTheEnd(recorder, u);
    EXPECT_TRUE(report.audioDevice);
    const auto events = recorder.of(u);
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(recorder.words(u), (std::vector<std::string>{"il", "ou", "elle", "parle"}));
    EXPECT_EQ(events.back().kind, SpeechRecorder::Kind::finished);
    // The length in seconds: 44100 samples at 22050 per second last 2.0. From first to last event
    // at least that must pass, less 0.05 for timer slack.
    const double sound = static_cast<double>(report.sampleCount) / report.sampleRate;
    EXPECT_GE(events.back().seconds - events.front().seconds, sound - 0.05);
}

TEST_F(WithSoundServer, OnceItIsGoneTheVolumeIsUnknownAndSpeechGoesOnByTheClock) {
    // This has to stay the last test on the server, since nothing starts it again.
    SoundServer::instance->stop();
    EXPECT_TRUE(waitUntil([] { return !kit::AudioSession::shared().outputVolume(); }, 10000));
    SpeechRecorder recorder;
    auto u = test::frenchUtterance("tu parles");
    speakToTheEnd(recorder, u);
    ASSERT_FALSE(recorder.of(u).empty());
    EXPECT_EQ(recorder.of(u).back().kind, SpeechRecorder::Kind::finished);
}
