// Speech and the output volume against a real sound server: a private PulseAudio with a silent
// sink (which takes samples at the pace of a sound card), started for this binary on a socket
// of its own. The last test stops the server. The set-up script installs the server except
// beside PipeWire's; without it the tests are skipped.
#include "kit/foundation/MainQueue.h"
#include "kit/media/AudioSession.h"
#include "kit/media/SpeechSynthesizer.h"
#include "support/SpeechRecorder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

using test::SpeechRecorder;
using test::waitUntil;

namespace {

bool pactl(const std::string& arguments) {
    return std::system(("pactl " + arguments + " >/dev/null 2>&1").c_str()) == 0;
}

class SoundServer : public ::testing::Environment {
public:
    static SoundServer* instance;

    void SetUp() override {
        if (std::system("command -v pulseaudio >/dev/null 2>&1") != 0)
            return;
        std::string folder = (std::filesystem::temp_directory_path() / "kit-pulse-XXXXXX").string();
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
            execlp("pulseaudio", "pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1",
                   "--disable-shm=yes", "--use-pid-file=no", "-L", "module-null-sink sink_name=kit_test",
                   "-L", protocol.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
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

SoundServer* SoundServer::instance =
    static_cast<SoundServer*>(::testing::AddGlobalTestEnvironment(new SoundServer));

bool volumeIs(float expected) {
    const auto volume = kit::AudioSession::shared().outputVolume();
    return volume && std::fabs(*volume - expected) < 0.01f;
}

// Speaks one utterance to its end; answers its playback report.
kit::SpeechSynthesizer::PlaybackReport speakToTheEnd(SpeechRecorder& recorder,
                                                     const kit::SpeechUtterancePtr& u) {
    kit::SpeechSynthesizer::PlaybackReport report;
    kit::SpeechSynthesizer::setPlaybackObserverForTesting(
        [&](const kit::SpeechSynthesizer::PlaybackReport& r) { report = r; });
    kit::SpeechSynthesizer synthesizer;
    synthesizer.setDelegate(&recorder);
    synthesizer.speak(u);
    EXPECT_TRUE(waitUntil([&] { return recorder.ended(u); }));
    kit::SpeechSynthesizer::setPlaybackObserverForTesting(nullptr);
    return report;
}

// What the test sink plays, taken from its monitor by parec until stop(): mono samples at
// `sampleRate`.
class SinkRecording {
public:
    explicit SinkRecording(int sampleRate) : sampleRate_(sampleRate) {
        std::string folder = (std::filesystem::temp_directory_path() / "kit-record-XXXXXX").string();
        if (!mkdtemp(folder.data()))
            return;
        folder_ = folder;
        const std::string file = folder_ + "/monitor.raw";
        const std::string rate = "--rate=" + std::to_string(sampleRate);
        pid_ = fork();
        if (pid_ == 0) {
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            const int out = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const int null = open("/dev/null", O_WRONLY);
            dup2(out, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
            execlp("parec", "parec", "--device=kit_test.monitor", "--format=s16le", "--channels=1",
                   rate.c_str(), "--latency-msec=20", static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    ~SinkRecording() {
        stop();
        std::error_code ec;
        if (!folder_.empty())
            std::filesystem::remove_all(folder_, ec);
    }
    // Whether the monitor's sound has begun to reach the file: a sink that has just been given
    // a recording stream takes a moment to play at its new pace, which is not the speech's doing.
    bool flowing() const {
        std::error_code ec;
        const auto size = std::filesystem::file_size(folder_ + "/monitor.raw", ec);
        return pid_ > 0 && !ec && size >= static_cast<std::uintmax_t>(sampleRate_) / 5; // 0.1 s
    }
    std::vector<std::int16_t> stop() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
        std::ifstream in(folder_ + "/monitor.raw", std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<std::int16_t> samples(bytes.size() / 2);
        std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
        return samples;
    }

private:
    int sampleRate_;
    std::string folder_;
    pid_t pid_ = -1;
};

// The stretches of sound, in seconds from the start of the samples: 10 ms frames louder than
// a whisper, joined across the pauses between words (shorter than `gap`).
struct Stretch {
    double from, to;
};
std::vector<Stretch> audibleStretches(const std::vector<std::int16_t>& samples, int sampleRate, double gap) {
    const std::size_t frame = static_cast<std::size_t>(sampleRate) / 100;
    std::vector<Stretch> stretches;
    for (std::size_t start = 0; start + frame <= samples.size(); start += frame) {
        double energy = 0;
        for (std::size_t i = start; i < start + frame; ++i)
            energy += double(samples[i]) * samples[i];
        if (energy / frame < 300.0 * 300.0)
            continue;
        const double from = double(start) / sampleRate, to = double(start + frame) / sampleRate;
        if (!stretches.empty() && from - stretches.back().to < gap)
            stretches.back().to = to;
        else
            stretches.push_back({from, to});
    }
    return stretches;
}

} // namespace

TEST_F(WithSoundServer, VolumeFollowsTheDefaultSink) {
    ASSERT_TRUE(pactl("set-sink-volume kit_test 40%"));
    // The first question waits for the server's first answer.
    EXPECT_TRUE(volumeIs(0.4f)) << kit::AudioSession::shared().outputVolume().value_or(-1);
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
    const double sound = static_cast<double>(report.sampleCount) / report.sampleRate;
    EXPECT_GE(events.back().seconds - events.front().seconds, sound - 0.05);
}

// One synthesizer, as a screen keeps it, speaking form after form: every one is heard whole, and
// its words and end come at the pace of its sound.
TEST_F(WithSoundServer, EveryUtteranceInARowOnOneSynthesizerIsHeardAtItsPace) {
    if (std::system("command -v parec >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "parec is not installed: the sink cannot be recorded";
    ASSERT_TRUE(pactl("set-sink-mute kit_test 0"));
    ASSERT_TRUE(pactl("set-sink-volume kit_test 100%"));
    // Six in a row: a fault that silenced every third sound of a kept output shows twice.
    const std::vector<std::string> texts = {"je me lève",       "tu te lèves",     "il ou elle se lève",
                                            "nous nous levons", "vous vous levez", "ils ou elles se lèvent"};
    const int recordingRate = 22050;
    using Clock = std::chrono::steady_clock;
    std::vector<kit::SpeechSynthesizer::PlaybackReport> reports;
    std::vector<Clock::time_point> handedOver;
    kit::SpeechSynthesizer::setPlaybackObserverForTesting(
        [&](const kit::SpeechSynthesizer::PlaybackReport& r) {
            reports.push_back(r);
            handedOver.push_back(Clock::now());
        });
    struct ForgetObserver {
        ~ForgetObserver() { kit::SpeechSynthesizer::setPlaybackObserverForTesting(nullptr); }
    } forgetObserver;
    SinkRecording recording(recordingRate);
    ASSERT_TRUE(waitUntil([&] { return recording.flowing(); }, 10000)) << "parec did not start";
    kit::MainQueue::runFor(0.3);

    kit::SpeechSynthesizer synthesizer;
    SpeechRecorder recorder;
    synthesizer.setDelegate(&recorder);
    std::vector<kit::SpeechUtterancePtr> spoken;
    std::vector<Clock::time_point> finishedAt;
    for (const auto& text : texts) {
        auto u = test::frenchUtterance(text);
        spoken.push_back(u);
        synthesizer.speak(u);
        ASSERT_TRUE(waitUntil([&] { return recorder.ended(u); })) << text;
        finishedAt.push_back(Clock::now());
        // A silence between the forms, so that each is a stretch of its own in the recording.
        kit::MainQueue::runFor(0.5);
    }
    const auto heard = audibleStretches(recording.stop(), recordingRate, 0.3);

    ASSERT_EQ(reports.size(), texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(texts[i]);
        const auto& report = reports[i];
        EXPECT_TRUE(report.audioDevice);
        const double sound = double(report.sampleCount) / report.sampleRate;
        const double took = std::chrono::duration<double>(finishedAt[i] - handedOver[i]).count();
        EXPECT_GE(took, sound - 0.05);
        EXPECT_LE(took, sound + 0.5) << "the end came late";
        const auto events = recorder.of(spoken[i]);
        ASSERT_GE(events.size(), 3u);
        EXPECT_EQ(events.back().kind, SpeechRecorder::Kind::finished);
        EXPECT_GT(events[events.size() - 2].seconds - events.front().seconds, 0.2 * sound)
            << "the words came all at once";
    }
    // Each form is one stretch of sound in what the sink played, as long as its samples' own.
    ASSERT_EQ(heard.size(), texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const auto own = audibleStretches(*reports[i].samples, reports[i].sampleRate, 0.3);
        ASSERT_FALSE(own.empty());
        const double expected = own.back().to - own.front().from;
        // A loaded machine can underrun the sink, which lengthens what is heard by the gap;
        // a wrong pace or a clipped form is off by far more.
        EXPECT_GE(heard[i].to - heard[i].from, expected - 0.1) << texts[i];
        EXPECT_LE(heard[i].to - heard[i].from, expected + 0.3) << texts[i];
    }
}

TEST_F(WithSoundServer, OnceItIsGoneTheVolumeIsUnknownAndSpeechGoesOnByTheClock) {
    SoundServer::instance->stop();
    EXPECT_TRUE(waitUntil([] { return !kit::AudioSession::shared().outputVolume(); }, 10000));
    SpeechRecorder recorder;
    auto u = test::frenchUtterance("tu parles");
    speakToTheEnd(recorder, u);
    ASSERT_FALSE(recorder.of(u).empty());
    EXPECT_EQ(recorder.of(u).back().kind, SpeechRecorder::Kind::finished);
}
