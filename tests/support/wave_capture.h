#pragma once
// Listening to what the engine plays, through OpenAL Soft's wave writer: the output device
// writes every sample it mixes to a WAV file, which the test reads back when it closes.
//
//     WaveCapture capture(soundDirectory);     // opens the device (fails the test if it cannot)
//     ... frames, with capture.Update() at the end of each (or PacedFrames) ...
//     const double at = capture.Now();         // seconds into the recording, by the wall clock
//     PcmSound heard = capture.Finish();       // closes the device and reads the file
//
// OpenAL Soft reads ALSOFT_DRIVERS and ALSOFT_CONF once per process, when it is first used, so
// the configuration and the file are one per test process (each ctest case is its own process;
// a whole test program run in one process reuses the file, one capture after the other).
// The writer mixes in real time: a test that listens must let the wall clock run.

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "engine/audio/audio_device.h"
#include "engine/audio/wav_file.h"

namespace bw::testing {

class WaveCapture {
public:
    explicit WaveCapture(const std::filesystem::path& soundDirectory) {
        const std::filesystem::path& file = File();
        std::error_code ignored;
        std::filesystem::remove(file, ignored);
        std::string error;
        device = AudioDevice::Open({soundDirectory}, &error);
        EXPECT_NE(device, nullptr) << "the wave writer did not open: " << error;
        started = std::chrono::steady_clock::now();
    }
    ~WaveCapture() { device.reset(); }
    WaveCapture(const WaveCapture&) = delete;
    WaveCapture& operator=(const WaveCapture&) = delete;

    bool IsOpen() const { return device != nullptr; }
    AudioDevice& Device() { return *device; }
    void Update() {
        if (device) device->Update();
    }
    // Seconds since the device opened: where the recording is now.
    double Now() const { return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(); }
    // Waits until the recording is `seconds` long.
    void WaitUntil(double seconds) const {
        const double wait = seconds - Now();
        if (wait > 0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
    }

    // Closes the device (the writer completes its header then) and reads what was played.
    PcmSound Finish() {
        device.reset();
        PcmSound heard;
        std::string error;
        EXPECT_TRUE(ReadWavFile(File(), heard, &error)) << File() << ": " << error;
        return heard;
    }

    // The process's wave file; the first call points OpenAL Soft's variables at it.
    static const std::filesystem::path& File() {
        static const std::filesystem::path file = [] {
            const std::filesystem::path folder =
                std::filesystem::temp_directory_path() / ("bw_wave_" + std::to_string(::getpid()));
            std::filesystem::create_directories(folder);
            const std::filesystem::path wave = folder / "heard.wav";
            std::ofstream(folder / "alsoft.conf") << "[general]\nfrequency=44100\nchannels=stereo\n"
                                                     "sample-type=int16\n[wave]\nfile=" << wave.string() << "\n";
            setenv("ALSOFT_DRIVERS", "wave", 1);
            setenv("ALSOFT_CONF", (folder / "alsoft.conf").c_str(), 1);
            // The folder goes with the process.
            static const std::filesystem::path removeAtExit = folder;
            std::atexit([] {
                std::error_code ignored;
                std::filesystem::remove_all(removeAtExit, ignored);
            });
            return wave;
        }();
        return file;
    }

private:
    std::unique_ptr<AudioDevice> device;
    std::chrono::steady_clock::time_point started;
};

}  // namespace bw::testing
