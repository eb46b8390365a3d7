// The OpenAL driver on OpenAL Soft's null back end (real sources, buffers and
// mixing, no sound card), with a clock the tests set by hand.
#include "AudioTestSupport.h"

#include "audio/COpenALDriver.h"
#include "io/CFileSystem.h"

#include <AL/al.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <thread>

using audiotest::CPrintCapture;
using kelvo::audio::COpenALDriver;
using zu::audio::SVector3f;
using zu::core::CString;

namespace
{

// OpenAL reads its configuration once per process, before the first device.
const bool kNullBackend = (setenv("ALSOFT_DRIVERS", "null", 1), true);

// Each test gets a fresh file system and driver on the hand-set clock. TearDown fails the test if
// any check was reported through the print capture at any point from SetUp on.
class AudioDriver : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // The null back end has to be chosen before the first device opens; asserting on the flag
        // ties every test to that early initialisation.
        ASSERT_TRUE(kNullBackend);
        ASSERT_FALSE(audiotest::soundFolder().empty());
        m_fileSystem = new kelvo::io::CFileSystem();
        // The driver keeps the timer's address. m_timer is a fixture member, so it outlives the
        // driver, which is dropped in TearDown.
        m_driver = new COpenALDriver(m_fileSystem, &m_timer);
        // The null back end must still give a real device, because the tests below depend on
        // working sources and buffers.
        ASSERT_TRUE(m_driver->hasDevice());
        m_driver->setSoundFolder(audiotest::soundFolder().c_str());
        // Clears whatever the driver printed while it started, so each test sees only its own
        // lines.
        CPrintCapture::clear();
    }
    void TearDown() override
    {
        // The driver is dropped before the file system it was built on.
        m_driver->drop();
        m_fileSystem->drop();
        // gtest only evaluates the streamed message when the expectation fails, so front() is only
        // reached when the list has an entry.
        EXPECT_TRUE(CPrintCapture::checks().empty())
            << "failed check: " << CPrintCapture::checks().front();
    }

    // Plays a one-shot, moving the clock past the repeat guard first.
    bool playOneShot(const char* name)
    {
        // Moving the clock on by the guard before each play means repeated one-shots of the same
        // name are never held back as repeats.
        m_time += COpenALDriver::kRepeatGuardMs;
        m_timer.set(m_time);
        return m_driver->playSound(name, 1.f, 0.f, 1.f);
    }

    // Calls update every 10 ms until the condition holds or the time is up.
    template <class Condition> bool updateUntil(Condition done, int maxMs)
    {
        // Checks the condition after each update and stops as soon as it holds. With maxMs 2000
        // that is at most 200 updates, 10 ms apart, followed by one last check.
        for (int waited = 0; waited < maxMs; waited += 10)
        {
            m_driver->update();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return done();
    }

    // Kept for the whole test, so everything printed or checked from SetUp to TearDown lands in
    // CPrintCapture's shared text and checks.
    CPrintCapture m_capture;
    audiotest::CFakeTimer m_timer;
    // The clock starts at 1000 ms, and each test moves it forward itself.
    uint32_t m_time = 1000;
    kelvo::io::CFileSystem* m_fileSystem = nullptr;
    COpenALDriver* m_driver = nullptr;
};

// The driver starts with a pool of 16 sources, none of them busy.
TEST_F(AudioDriver, StartsWithSixteenFreeSources)
{
    EXPECT_EQ(16u, m_driver->getFreeSourceCount());
    EXPECT_EQ(0u, m_driver->getBusySourceCount());
}

TEST_F(AudioDriver, RepeatGuardHoldsBackTheSameEffectFor50Ms)
{
    // Each case gives how long after the first play the second one comes, and how many instances
    // then play: at 49 ms the second play adds nothing, and from 50 ms on it adds one.
    const struct
    {
        uint32_t later;
        size_t instances;
    } cases[] = {{0, 1}, {49, 1}, {50, 2}, {4000, 2}};
    for (const auto& c : cases)
    {
        m_driver->stopAllSounds();
        // Jumping 10 s ahead keeps the previous case's plays from counting as recent repeats.
        m_time += 10000;
        m_timer.set(m_time);
        CString name = "tone440.ogg";
        // A fresh copy of the sound for every case: a different name.
        ASSERT_TRUE(m_driver->playSound(name, 1.f, 0.f, 1.f));
        // Counting before the second play makes the check measure only what that play added:
        // before + instances - 1.
        size_t before = m_driver->countPlayingSources(false);
        m_timer.set(m_time + c.later);
        // A play that is held back still returns true.
        EXPECT_TRUE(m_driver->playSound(name, 1.f, 0.f, 1.f)) << c.later;
        EXPECT_EQ(before + c.instances - 1, m_driver->countPlayingSources(false)) << c.later;
    }
}

// With all 16 pooled sources busy, the 17th one-shot still plays, because the driver makes one
// more source instead of failing.
TEST_F(AudioDriver, SeventeenthOneShotGetsANewSource)
{
    for (int i = 0; i < 17; ++i)
        ASSERT_TRUE(playOneShot("tone440.ogg")) << i;
    EXPECT_EQ(17u, m_driver->getBusySourceCount());
    EXPECT_EQ(0u, m_driver->getFreeSourceCount());
    EXPECT_EQ(17u, m_driver->countPlayingSources(false));
}

TEST_F(AudioDriver, StoppedSourcesAreReusedOnlyWhenThePoolIsEmpty)
{
    for (int i = 0; i < 16; ++i)
        ASSERT_TRUE(playOneShot("short.ogg"));
    m_driver->stopAllSounds();
    // The 0.3 s effects end by themselves; their sources return on demand.
    ASSERT_TRUE(updateUntil([&] { return m_driver->countPlayingSources(false) == 0; }, 2000));
    // The pool is empty, so this play takes back the stopped sources. Afterwards one source is
    // busy and 15 are free again, 16 in all.
    ASSERT_TRUE(playOneShot("short.ogg"));
    EXPECT_EQ(1u, m_driver->getBusySourceCount());
    EXPECT_EQ(15u, m_driver->getFreeSourceCount());
}

// At effect level 0, one-shot and oriented plays return true but take no source, while a loop
// still gets a source and plays.
TEST_F(AudioDriver, EffectLevelZeroSilencesOneShotsButNotLoops)
{
    m_driver->setSoundVolumeLevel(0);
    EXPECT_TRUE(m_driver->playSound("tone440.ogg", 1.f, 0.f, 1.f));
    EXPECT_TRUE(
        m_driver->playOrientedSound("tone440.ogg", 1.f, 1.f, SVector3f{1, 0, 0}, SVector3f{}));
    EXPECT_EQ(0u, m_driver->getBusySourceCount());
    EXPECT_TRUE(m_driver->playLoopSound("tone440.ogg", 1.f, 0.f, 1.f, 0.f));
    EXPECT_EQ(1u, m_driver->countPlayingSources(true));
}

TEST_F(AudioDriver, VolumeLevelsMapToTwentyPercentSteps)
{
    const struct
    {
        int32_t level;
        float volume;
    } cases[] = {{-3, 0.f}, {0, 0.f}, {1, 0.2f}, {3, 0.6f}, {5, 1.f}, {9, 1.f}};
    // The level is stored exactly as given, even -3 or 9, but the volume is clamped to 0..1 in
    // steps of 0.2 per level: 3 gives 0.6, 9 gives 1, -3 gives 0.
    for (const auto& c : cases)
    {
        m_driver->setSoundVolumeLevel(c.level);
        m_driver->setMusicVolumeLevel(c.level);
        EXPECT_EQ(c.level, m_driver->getSoundVolumeLevel());
        EXPECT_FLOAT_EQ(c.volume, m_driver->getSoundVolume());
        EXPECT_FLOAT_EQ(c.volume, m_driver->getMusicVolume());
    }
}

TEST_F(AudioDriver, TrackedSoundOffsetWrapsAroundTheDuration)
{
    // Offsets are in seconds into the 2 s tone. 5 s wraps to 1 s and is read back inside 0.9..1.3,
    // which allows for playback in between; 1e30 only has to land somewhere inside the file.
    const struct
    {
        float offset;
        float low, high;
    } cases[] = {{5.f, 0.9f, 1.3f}, {0.5f, 0.4f, 0.8f}, {1e30f, 0.f, 2.f}};
    for (const auto& c : cases)
    {
        int32_t id = m_driver->startTrackedSound("tone440.ogg", 1.f, 1.f, SVector3f{}, SVector3f{},
                                                 c.offset);
        ASSERT_GE(id, 1);
        // updateTrackedSound returns the sound's current play position in seconds.
        float at = m_driver->updateTrackedSound(id, 1.f, 1.f, SVector3f{}, SVector3f{});
        EXPECT_GE(at, c.low) << c.offset;
        EXPECT_LT(at, c.high) << c.offset;
        m_driver->stopTrackedSound(id);
    }
}

TEST_F(AudioDriver, TrackedIdsCountFromOneAndRestart)
{
    EXPECT_EQ(1, m_driver->startTrackedSound("tone440.ogg", 1, 1, {}, {}, 0));
    EXPECT_EQ(2, m_driver->startTrackedSound("tone440.ogg", 1, 1, {}, {}, 0));
    // A file that cannot be loaded gives -1.
    EXPECT_EQ(-1, m_driver->startTrackedSound("missing.ogg", 1, 1, {}, {}, 0));
    // An unknown id is ignored by stop, and update reads 0 for it.
    m_driver->stopTrackedSound(77);
    EXPECT_EQ(0.f, m_driver->updateTrackedSound(77, 1, 1, {}, {}));
    // Stopping every tracked sound frees their sources and starts the ids again from 1.
    m_driver->stopAllTrackedSounds();
    EXPECT_EQ(0u, m_driver->countPlayingSources(true));
    EXPECT_EQ(1, m_driver->startTrackedSound("tone440.ogg", 1, 1, {}, {}, 0));
}

TEST_F(AudioDriver, DistanceModelsOneToSixOnly)
{
    // Only models 1 to 6 are accepted. A rejected model leaves the previous one in force, which
    // here is 6's clamped exponent model, so the order of the cases matters.
    const struct
    {
        int32_t model;
        bool accepted;
        ALint expected;
    } cases[] = {{3, true, AL_LINEAR_DISTANCE},
                 {1, true, AL_INVERSE_DISTANCE},
                 {6, true, AL_EXPONENT_DISTANCE_CLAMPED},
                 {0, false, AL_EXPONENT_DISTANCE_CLAMPED},
                 {7, false, AL_EXPONENT_DISTANCE_CLAMPED},
                 {-1, false, AL_EXPONENT_DISTANCE_CLAMPED}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.accepted, m_driver->setDistanceModel(c.model)) << c.model;
        // Read straight from the OpenAL context, not from the driver.
        EXPECT_EQ(c.expected, alGetInteger(AL_DISTANCE_MODEL)) << c.model;
    }
}

// Calling playLoopSound again for a loop that is playing keeps its source and its play position,
// but applies the new gain.
TEST_F(AudioDriver, LoopCalledAgainWhilePlayingDoesNotRestart)
{
    ASSERT_TRUE(m_driver->playLoopSound("tone440.ogg", 1.f, 0.f, 1.f, 1.5f));
    uint32_t source = m_driver->getLoopSourceOf("tone440.ogg");
    ASSERT_NE(0u, source);
    ASSERT_TRUE(m_driver->playLoopSound("tone440.ogg", 0.5f, 0.2f, 2.f, 0.f));
    EXPECT_EQ(source, m_driver->getLoopSourceOf("tone440.ogg"));
    float at = 0;
    alGetSourcef(source, AL_SEC_OFFSET, &at);
    // The loop started 1.5 s in, and the second call's offset of 0 did not rewind it; 0.1 s is
    // allowed as margin.
    EXPECT_GE(at, 1.4f);
    float gain = 0;
    alGetSourcef(source, AL_GAIN, &gain);
    EXPECT_FLOAT_EQ(0.5f, gain);
    EXPECT_EQ(1u, m_driver->countPlayingSources(true));
}

// Global pitch multiplies a source's own pitch: 2 x 0.5 = 1.
TEST_F(AudioDriver, GlobalPitchScalesWhatPlays)
{
    ASSERT_TRUE(m_driver->playLoopSound("tone440.ogg", 1.f, 0.f, 2.f, 0.f));
    m_driver->setGlobalPitch(0.5f);
    float pitch = 0;
    alGetSourcef(m_driver->getLoopSourceOf("tone440.ogg"), AL_PITCH, &pitch);
    EXPECT_FLOAT_EQ(1.f, pitch);
}

TEST_F(AudioDriver, StopAllSoundsForgetsLoopSources)
{
    ASSERT_TRUE(m_driver->playLoopSound("short.ogg", 1.f, 0.f, 1.f, 0.f));
    ASSERT_NE(0u, m_driver->getLoopSourceOf("short.ogg"));
    m_driver->stopAllSounds();
    // Stopping all sounds drops the link from the loop's name to its source.
    EXPECT_EQ(0u, m_driver->getLoopSourceOf("short.ogg"));
    // The pool runs empty, so the loop's old source goes to a one-shot...
    for (int i = 0; i < 16; ++i)
        ASSERT_TRUE(playOneShot("tone440.ogg"));
    // ...and the loop, started again, must not take it back.
    ASSERT_TRUE(m_driver->playLoopSound("short.ogg", 1.f, 0.f, 1.f, 0.f));
    // The 16 one-shots and the restarted loop each have their own source; no source is shared
    // between them.
    EXPECT_EQ(16u, m_driver->countPlayingSources(false));
    EXPECT_EQ(1u, m_driver->countPlayingSources(true));
}

TEST_F(AudioDriver, NonLoopingMusicClosesAtItsEnd)
{
    m_driver->playMusic("short.ogg", 1.f, false);
    ASSERT_TRUE(m_driver->isMusicOpen("short.ogg"));
    // updateMusic returns true while the stream is open.
    EXPECT_TRUE(m_driver->updateMusic("short.ogg", 0.8f));
    // The file lasts 0.3 s; the driver gets up to 3 s of updates to notice the end and close the
    // stream.
    EXPECT_TRUE(updateUntil([&] { return !m_driver->isMusicOpen("short.ogg"); }, 3000));
    EXPECT_FALSE(m_driver->updateMusic("short.ogg", 0.8f));
    // A closed stream starts again from the beginning.
    m_driver->playMusic("short.ogg", 1.f, false);
    EXPECT_TRUE(m_driver->isMusicOpen("short.ogg"));
}

TEST_F(AudioDriver, LoopingMusicKeepsPlayingPastItsEnd)
{
    m_driver->playMusic("short.ogg", 1.f, true);
    int passes = 0;
    // Three times the 0.3 s the file lasts.
    updateUntil([&] { return ++passes >= 90; }, 5000);
    EXPECT_TRUE(m_driver->isMusicOpen("short.ogg"));
    EXPECT_TRUE(m_driver->updateMusic("short.ogg", 1.f));
    m_driver->stopMusic("short.ogg");
    EXPECT_FALSE(m_driver->isMusicOpen("short.ogg"));
}

// At music level 0, playMusic opens no stream, so updateMusic has nothing to report on.
TEST_F(AudioDriver, MusicLevelZeroStartsNothing)
{
    m_driver->setMusicVolumeLevel(0);
    m_driver->playMusic("long.ogg", 1.f, true);
    EXPECT_FALSE(m_driver->isMusicOpen("long.ogg"));
    EXPECT_FALSE(m_driver->updateMusic("long.ogg", 1.f));
}

TEST_F(AudioDriver, MissingMusicFileStaysClosed)
{
    m_driver->playMusic("nothing-here.ogg", 1.f, false);
    EXPECT_TRUE(CPrintCapture::printed("Failed to open: "));
    EXPECT_FALSE(m_driver->isMusicOpen("nothing-here.ogg"));
    // six.ogg is one of the files loadSound rejects, and it must not open as music either.
    m_driver->playMusic("six.ogg", 1.f, false);
    EXPECT_FALSE(m_driver->isMusicOpen("six.ogg"));
    // Update runs with no stream open; TearDown then requires that no check fired.
    m_driver->update();
}

TEST_F(AudioDriver, VoicePlaysToItsEnd)
{
    m_driver->playVoice("voice.ogg");
    EXPECT_TRUE(m_driver->isVoicePlaying());
    EXPECT_TRUE(updateUntil([&] { return !m_driver->isVoicePlaying(); }, 5000));
    // A missing voice file leaves nothing playing.
    m_driver->playVoice("missing-voice.ogg");
    EXPECT_FALSE(m_driver->isVoicePlaying());
}

TEST_F(AudioDriver, ListenerFollowsACameraWithZMirrored)
{
    // The camera sits at (1,2,3) and looks at (1,2,13). z is mirrored, so the position's z becomes
    // -3 and the unnormalised facing (0,0,10) becomes (0,0,-10), while the up vector (0,1,0) is
    // unchanged.
    m_driver->setListenerFromCamera(SVector3f{1, 2, 3}, SVector3f{1, 2, 13}, SVector3f{0, 1, 0});
    EXPECT_FLOAT_EQ(-3.f, m_driver->getListenerPosition().z);
    float position[3] = {};
    float orientation[6] = {};
    alGetListenerfv(AL_POSITION, position);
    alGetListenerfv(AL_ORIENTATION, orientation);
    EXPECT_FLOAT_EQ(1.f, position[0]);
    EXPECT_FLOAT_EQ(-3.f, position[2]);
    // Facing the target: ten units along z, mirrored.
    EXPECT_FLOAT_EQ(0.f, orientation[0]);
    EXPECT_FLOAT_EQ(-10.f, orientation[2]);
    EXPECT_FLOAT_EQ(1.f, orientation[4]);

    m_driver->resetListenerOrientation();
    alGetListenerfv(AL_ORIENTATION, orientation);
    // After a reset, the listener faces +z with up along -y, given in OpenAL's order of facing
    // vector first, then up vector.
    const float reset[6] = {0, 0, 1, 0, -1, 0};
    for (int i = 0; i < 6; ++i)
        EXPECT_FLOAT_EQ(reset[i], orientation[i]) << i;
}

TEST_F(AudioDriver, MasterVolumeIsTheListenersGainCutToZeroToOne)
{
    EXPECT_FLOAT_EQ(1.f, m_driver->getMasterVolume());
    struct SCase
    {
        float set;
        float expected;
    };
    // Values are clamped to 0..1 and infinity becomes 1. NaN is ignored and keeps the previous
    // value, 0.6. The driver's value and the listener's AL_GAIN must agree after every call.
    const SCase cases[] = {{0.25f, 0.25f}, {0.f, 0.f}, {1.5f, 1.f}, {-2.f, 0.f},
                           {0.6f, 0.6f},   {NAN, 0.6f}, {INFINITY, 1.f}};
    for (const SCase& c : cases)
    {
        m_driver->setMasterVolume(c.set);
        float gain = -1.f;
        alGetListenerf(AL_GAIN, &gain);
        EXPECT_FLOAT_EQ(c.expected, m_driver->getMasterVolume()) << c.set;
        EXPECT_FLOAT_EQ(c.expected, gain) << c.set;
    }
}

TEST_F(AudioDriver, SpeakingVoiceDucksNewEffects)
{
    const struct
    {
        // While a voice speaks with ducking on, a new loop asked for at 0.8 starts at 0.2; with
        // ducking off it keeps 0.8.
        bool ducking;
        float gain;
    } cases[] = {{true, 0.2f}, {false, 0.8f}};
    for (const auto& c : cases)
    {
        m_driver->stopAllSounds();
        m_driver->setVoiceDucking(c.ducking);
        m_driver->playVoice("voice.ogg");
        ASSERT_TRUE(m_driver->playLoopSound("tone440.ogg", 0.8f, 0.f, 1.f, 0.f));
        float gain = 0;
        alGetSourcef(m_driver->getLoopSourceOf("tone440.ogg"), AL_GAIN, &gain);
        EXPECT_FLOAT_EQ(c.gain, gain) << c.ducking;
        // The voice is stopped before the next case, which also stops every sound first.
        m_driver->stopVoice();
    }
}

TEST_F(AudioDriver, BadFilesFailTheirLoadWithOneLineEach)
{
    const char* const names[] = {"empty.ogg",   "header_cut.ogg", "six.ogg",     "text.ogg",
                                 "chained.ogg", "missing.ogg",    "tone440.wav", "tone440.mp3"};
    // Each file is tried three ways (load, duration, play) and must leave exactly one printed line
    // with its full path. After the first failure, the later tries print nothing more.
    for (const char* name : names)
    {
        CPrintCapture::clear();
        EXPECT_FALSE(m_driver->loadSound(name)) << name;
        EXPECT_EQ(0.f, m_driver->getSoundDuration(name)) << name;
        EXPECT_FALSE(m_driver->playSound(name, 1, 0, 1)) << name;
        // One line, naming the file where it was looked for, whatever the
        // script tried after the first failure.
        const std::string path = std::string(audiotest::soundFolder()) + "/" + name;
        const std::string& printed = CPrintCapture::text();
        EXPECT_EQ(1, std::count(printed.begin(), printed.end(), '\n')) << printed;
        EXPECT_NE(std::string::npos, printed.find(path)) << printed;
    }
    // The .mp3 file gets the same load-failure line as the others.
    EXPECT_TRUE(CPrintCapture::printed("Failed to load sound " + audiotest::soundFolder() +
                                       "/tone440.mp3\n"));
    // No buffer is kept for any of the failed files.
    EXPECT_EQ(0u, m_driver->getBufferCount());
}

TEST_F(AudioDriver, ABrokenSoundIsOpenedOncePerSoundFolder)
{
    CPrintCapture::clear();
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(m_driver->playSound("header_cut.ogg", 1, 0, 1));
    const std::string& printed = CPrintCapture::text();
    const std::string line = "Failed to load sound " + audiotest::soundFolder() + "/header_cut.ogg";
    // find equal to rfind means the line appears once across all three plays.
    EXPECT_EQ(printed.find(line), printed.rfind(line)) << printed;
    // This also rules out the line being absent, since two npos results would compare equal.
    EXPECT_NE(printed.find(line), std::string::npos);

    // A restarted script sets the folder again and gets another try.
    CPrintCapture::clear();
    // Setting the folder again, even to the same path, clears the record of files that failed, so
    // the next load tries the file again.
    m_driver->setSoundFolder(audiotest::soundFolder().c_str());
    EXPECT_FALSE(m_driver->loadSound("header_cut.ogg"));
    EXPECT_TRUE(CPrintCapture::printed(line));
}

// AL errors left over from calls made outside the driver must not be taken as failures of its own
// loads and streams.
TEST_F(AudioDriver, StaleOpenALErrorsDoNotFailLaterCalls)
{
    // Leave an error behind, as any unchecked call might.
    alSourcef(0xDEAD, AL_GAIN, 1.f);
    EXPECT_TRUE(m_driver->loadSound("stereo.ogg"));
    alSourcef(0xDEAD, AL_GAIN, 1.f);
    m_driver->playMusic("long.ogg", 1.f, false);
    EXPECT_TRUE(m_driver->isMusicOpen("long.ogg"));
    // stereo.ogg lasts about 1 s.
    EXPECT_NEAR(1.0f, m_driver->getSoundDuration("stereo.ogg"), 0.01f);
}

TEST(AudioDriverWithoutDevice, EverythingFailsQuietly)
{
    ASSERT_TRUE(kNullBackend);
    ASSERT_FALSE(audiotest::soundFolder().empty());
    CPrintCapture capture;
    audiotest::CFakeTimer timer;
    // A device name that no back end offers makes the driver start without a device. No file
    // system is given here.
    auto* driver = new COpenALDriver(nullptr, &timer, "Pellora: no such device");
    EXPECT_FALSE(driver->hasDevice());
    EXPECT_TRUE(CPrintCapture::printed("Error: OpenAL Failed to get a device"));
    driver->setSoundFolder(audiotest::soundFolder().c_str());
    // Durations are still read from the file without a device: about 2 s for tone440.
    EXPECT_NEAR(2.f, driver->getSoundDuration("tone440.ogg"), 0.01f);
    EXPECT_FALSE(driver->playSound("tone440.ogg", 1, 0, 1));
    // One-shots fail with a printed line and tracked starts give -1, yet the loop below still
    // returns true.
    EXPECT_TRUE(CPrintCapture::printed("No available OpenAL sources!\n"));
    EXPECT_EQ(-1, driver->startTrackedSound("tone440.ogg", 1, 1, {}, {}, 0));
    EXPECT_TRUE(driver->playLoopSound("tone440.ogg", 1, 0, 1, 0));
    driver->playMusic("long.ogg", 1, true);
    driver->playVoice("voice.ogg");
    driver->update();
    EXPECT_FALSE(driver->updateMusic("long.ogg", 1));
    EXPECT_FALSE(driver->isVoicePlaying());
    driver->setGlobalPitch(2.f);
    driver->setListenerPosition({1, 2, 3}, {});
    driver->setMasterVolume(0.4f);
    // The driver keeps the master volume even when there is no device.
    EXPECT_FLOAT_EQ(0.4f, driver->getMasterVolume());
    EXPECT_TRUE(driver->setDistanceModel(2));
    driver->stopAllSounds();
    driver->drop();
    // None of these calls without a device trips a check.
    EXPECT_TRUE(CPrintCapture::checks().empty());
}

} // namespace
