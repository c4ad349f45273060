// LDA activity classifiers: warm-up, decision rules, model tables and the
// verdicts on fresh synthetic walks, runs and stillness.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "activity/LdaClassifierMobile.h"
#include "activity/LdaClassifierWatch.h"
#include "activity/ldaModelTables.h"
#include "common/statusCode.h"
#include "ldaScenarios.h"
#include "stepFixture.h"
#include "support/GaussianNoise.h"
#include "support/allocationCounter.h"

namespace {

using vnx::activity::LdaClassifier;
using vnx::activity::LdaClassifierMobile;
using vnx::activity::LdaClassifierWatch;
using namespace vnx::activitytest;
namespace lda = vnx::activity::lda;
namespace training = vnx::ldatraining;

constexpr std::uint8_t kRunning = 0, kWalking = 1, kNotWalking = 2, kNone = 4;

vnx_ActivityClassifier_Lda_Config_s window(std::uint8_t n, std::uint32_t kind = 0)
{
    return {kind, n, {0, 0, 0}};
}

/// The classes of every frame of the records, with the step channels of
/// the activity tracker in front of the classifier.
std::vector<std::uint8_t> classify(LdaClassifier& classifier, std::uint8_t n,
                                   const std::vector<vnx_Mobile_Output_s>& records)
{
    const auto config = window(n);
    EXPECT_EQ(classifier.init(&config), VNX_STATUS_SUCCESS);
    classifier.enable(true);
    classifier.changePeriod(training::kPeriodUs);
    vnx::activity::StepDetectorInterface::StepDetectorInstance steps, vibration;
    for (auto* c : {&steps, &vibration}) {
        const auto& s = c == &steps ? training::kStepChannel : training::kVibrationChannel;
        c->init(s.toleranceS, s.timeConstantS, s.minSpacingS, s.threshold);
        c->setInputPeriod(training::kPeriodUs);
    }
    std::vector<std::uint8_t> classes;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const float* a = records[i].accelerometer;
        const float norm = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
        vnx::activity::StepDetectorInterface::ChannelRecord r1{}, r2{};
        steps.process(norm, r1);
        vibration.process(norm, r2);
        vnx_StepDetector_Output_s record{};
        record.rawStepFlags = r1.stepFlag | (static_cast<std::uint32_t>(r2.stepFlag) << 8);
        record.rawPosition = r1.position;
        classifier.reportNewMotion(&records[i]);
        classifier.reportNewStep(&record);
        if ((i + 1) % training::kSamplesPerFrame == 0) {
            LdaClassifier::LdaClassifier_Output_s out{};
            classifier.generateOutput(&out);
            classes.push_back(out.classCode);
        }
    }
    return classes;
}

int share(const std::vector<std::uint8_t>& classes, std::size_t from, std::uint8_t code)
{
    int n = 0;
    for (std::size_t i = from; i < classes.size(); ++i)
        n += classes[i] == code;
    return n;
}

TEST(LdaClassifier, FreshWalksRunsAndStillnessAreRecognised)
{
    constexpr float kFlat[3] = {0.0f, 0.0f, 1.0f};
    const struct
    {
        const char* what;
        std::vector<vnx_Mobile_Output_s> records;
        std::uint8_t expected;
    } cases[] = {
        {"still", still(60.0, training::kPeriodUs, kFlat, 99), kNotWalking},
        {"walk 2 Hz", walk(60.0, 2.0, training::kPeriodUs, 98), kWalking},
        {"run 2.8 Hz", walk(60.0, 2.8, training::kPeriodUs, 97), kRunning},
    };
    for (const auto& c : cases) {
        for (int kind = 0; kind < 2; ++kind) {
            SCOPED_TRACE(testing::Message() << c.what << (kind == 0 ? ", phone" : ", wrist"));
            LdaClassifierMobile phone;
            LdaClassifierWatch wrist;
            LdaClassifier& classifier = kind == 0 ? static_cast<LdaClassifier&>(phone) : wrist;
            const std::uint8_t n = kind == 0 ? training::kPhoneWindow : training::kWatchWindow;
            const auto classes = classify(classifier, n, c.records);
            // Past the warm-up and the settling of the step channel.
            const std::size_t from = n + 3;
            EXPECT_GT(share(classes, from, c.expected), static_cast<int>((classes.size() - from) * 3 / 4));
        }
    }
}

TEST(LdaClassifier, WristArmMotionsStayApartFromStillnessAndGait)
{
    // Moves of the arm without steps (gesturing, brushing teeth, swinging
    // the arm, waving) change the norm with the wrist's own acceleration:
    // the wrist classifier tells them (class 3) from a still or handled
    // device and from walking, at every rate the tables were made for, on
    // runs the trainer never drew.
    constexpr std::uint8_t kArmMotion = 3;
    const struct
    {
        int fineClass;
        std::uint8_t expected;
    } cases[] = {{12, kNotWalking}, {15, kNotWalking}, {16, kArmMotion}, {17, kArmMotion},
                 {18, kArmMotion},  {19, kArmMotion},  {7, kWalking}};
    for (const auto& c : cases) {
        for (std::int32_t periodUs : training::kRunPeriodsUs) {
            SCOPED_TRACE(testing::Message()
                         << training::kWatchScenarios[c.fineClass].name << ", " << periodUs << " us");
            LdaClassifierWatch wrist;
            int frames = 0, agreeing = 0;
            training::runScenario(wrist, training::kWatchScenarios[c.fineClass],
                                  777000 + static_cast<std::uint64_t>(100 * c.fineClass + periodUs / 10000),
                                  20, {training::kWatchWindow, periodUs},
                                  [&](const float*, std::uint8_t classCode) {
                                      ++frames;
                                      agreeing += classCode == c.expected;
                                  });
            EXPECT_GE(agreeing, frames * 9 / 10);
        }
    }
}

/// Exposes the decision rule of each kind on chosen coarse probabilities
/// and steps per 3 s (each kind's last feature is its step rate, per 3 s on
/// a phone and per 4 s on a wrist); on a wrist also the norm's deviation
/// (a walk's by default) and its mean above gravity.
template <class Base> struct DecisionProbe : Base
{
    std::uint8_t decideWith(const std::vector<float>& coarse, float stepsPer3S, float normDeviationMs2 = 1.0f,
                            float meanAboveGravityMs2 = 0.0f)
    {
        for (std::size_t g = 0; g < coarse.size(); ++g)
            this->coarse_[g] = coarse[g];
        const bool phone = this->featureCount() == 3;
        this->features_[this->featureCount() - 1] = phone ? stepsPer3S : stepsPer3S * 4.0f / 3.0f;
        if (!phone) {
            this->features_[2] = meanAboveGravityMs2;
            this->features_[3] = normDeviationMs2;
        }
        return this->decide();
    }
};

TEST(LdaClassifier, DecisionRules)
{
    const struct
    {
        std::vector<float> coarse;
        float steps;
        std::uint8_t expected;
    } phone[] = {
        {{0.5f, 0.5f, 0.0f}, 6, kRunning}, // a tie of running and walking is running
        {{0.4f, 0.6f, 0.0f}, 6, kWalking},
        {{0.4f, 0.2f, 0.4f}, 6, kRunning}, // not walking only when strictly larger
        {{0.3f, 0.3f, 0.4f}, 6, kNotWalking},
        {{0.9f, 0.1f, 0.0f}, 1, kNotWalking}, // one step in the window is no gait
        {{0.4f, 0.6f, 0.0f}, 2, kWalking},    // two steps per 3 s may be a gait
        {{0.4f, 0.6f, 0.0f}, 1.9f, kNotWalking},
    };
    for (const auto& c : phone) {
        DecisionProbe<LdaClassifierMobile> probe;
        EXPECT_EQ(probe.decideWith(c.coarse, c.steps), c.expected) << c.coarse[0] << " " << c.coarse[1];
    }
    // The wrist takes the largest group, the lower one on a tie; with fewer
    // than two steps per 3 s in the window the largest of the groups without
    // steps (a standing wearer in a lift walked).
    const struct
    {
        std::vector<float> coarse;
        float steps;
        std::uint8_t expected;
    } wrist[] = {
        {{0.25f, 0.25f, 0.25f, 0.25f}, 6, 0}, {{0.2f, 0.3f, 0.2f, 0.3f}, 6, 1},
        {{0.1f, 0.2f, 0.3f, 0.3f}, 6, 2},     {{0.1f, 0.2f, 0.3f, 0.4f}, 6, 3},
        {{0.1f, 0.7f, 0.1f, 0.1f}, 2, 1},    // two steps per 3 s may be a gait
        {{0.1f, 0.7f, 0.1f, 0.1f}, 1.9f, 2}, // fewer is none
        {{0.6f, 0.1f, 0.1f, 0.2f}, 1, 3},     {{0.4f, 0.4f, 0.1f, 0.1f}, 0, 2},
    };
    for (const auto& c : wrist) {
        DecisionProbe<LdaClassifierWatch> probe;
        EXPECT_EQ(probe.decideWith(c.coarse, c.steps), c.expected) << c.coarse[0] << " " << c.steps;
    }
    // Steps quicker than 5.5 per 4 s whose norm moves less than 0.28 m/s^2
    // about a mean at gravity are a car body's bounce, no gait; slower steps,
    // a norm that moves more, or one whose mean the arm's swing lifts walk.
    // Steps quicker than 9 per 4 s whose norm moves less than 0.55 m/s^2
    // about a mean at gravity are a hand rocked on a fixed bicycle's bars,
    // no run; slower steps, a norm that moves more, or one whose mean the
    // arm's swing lifts run.
    const std::vector<float> walking{0.1f, 0.7f, 0.1f, 0.1f}, running{0.7f, 0.1f, 0.1f, 0.1f};
    const struct
    {
        const std::vector<float>& coarse;
        float stepsPer4S, deviationMs2, meanAboveGravityMs2;
        std::uint8_t expected;
    } soft[] = {
        {walking, 6.0f, 0.25f, 0.05f, 2},  {walking, 6.0f, 0.25f, -0.05f, 2},
        {walking, 5.6f, 0.27f, 0.0f, 2},   {walking, 5.4f, 0.25f, 0.05f, 1},
        {walking, 6.0f, 0.29f, 0.05f, 1},  {walking, 6.0f, 0.25f, 0.25f, 1},
        {walking, 6.0f, 0.25f, -0.25f, 1}, {walking, 8.0f, 0.1f, 0.0f, 2},
        {running, 9.2f, 0.5f, 0.1f, 2},    {running, 9.2f, 0.5f, -0.1f, 2},
        {running, 13.0f, 0.3f, 0.0f, 2},   {running, 8.8f, 0.5f, 0.1f, 0},
        {running, 9.2f, 0.6f, 0.1f, 0},    {running, 9.2f, 0.5f, 0.25f, 0},
        {running, 9.2f, 0.5f, -0.25f, 0},  {running, 13.0f, 0.7f, 0.0f, 0},
    };
    for (const auto& c : soft) {
        DecisionProbe<LdaClassifierWatch> probe;
        EXPECT_EQ(
            probe.decideWith(c.coarse, c.stepsPer4S * 3.0f / 4.0f, c.deviationMs2, c.meanAboveGravityMs2),
            c.expected)
            << c.coarse[0] << " running, " << c.stepsPer4S << " steps per 4 s, deviation " << c.deviationMs2
            << ", mean " << c.meanAboveGravityMs2;
    }
    // Steps whose intervals change by more than 0.15 of their length from
    // one to the next, whose norm moves less than 0.25 m/s^2 about a mean at
    // gravity, are a car body's bounce; an even rhythm, a norm that moves
    // more, or one whose mean the arm's swing lifts walk.
    const struct
    {
        float stepChange, deviationMs2, meanAboveGravityMs2;
        bool bouncing;
    } uneven[] = {
        {0.16f, 0.24f, 0.05f, true},   {0.16f, 0.24f, -0.05f, true}, {0.3f, 0.1f, 0.0f, true},
        {0.14f, 0.24f, 0.05f, false},  {0.0f, 0.1f, 0.0f, false},    {0.16f, 0.26f, 0.05f, false},
        {0.16f, 0.24f, 0.21f, false},  {0.16f, 0.24f, -0.21f, false},
    };
    for (const auto& c : uneven)
        EXPECT_EQ(LdaClassifierWatch::isBouncingUnevenly(c.meanAboveGravityMs2, c.deviationMs2, c.stepChange),
                  c.bouncing)
            << "change " << c.stepChange << ", deviation " << c.deviationMs2 << ", mean "
            << c.meanAboveGravityMs2;
}

TEST(LdaClassifier, PhoneWarmsUpForTheWindowLength)
{
    LdaClassifierMobile phone;
    const auto classes = classify(phone, 4, walk(12.0, 2.0, training::kPeriodUs));
    ASSERT_GE(classes.size(), 6u);
    for (int frame = 0; frame < 4; ++frame)
        EXPECT_EQ(classes[frame], kNone) << "frame " << frame + 1;
    EXPECT_NE(classes[4], kNone);
    // A new period restarts the warm-up; a disabled classifier has no verdict.
    phone.changePeriod(training::kPeriodUs);
    LdaClassifier::LdaClassifier_Output_s out{};
    phone.generateOutput(&out);
    EXPECT_EQ(out.classCode, kNone);
    phone.enable(false);
    phone.generateOutput(&out);
    EXPECT_EQ(out.classCode, kNone);
}

TEST(LdaClassifier, OneStepInTheWindowIsNotWalking)
{
    LdaClassifierMobile phone;
    const auto config = window(3);
    phone.init(&config);
    phone.enable(true);
    phone.changePeriod(training::kPeriodUs);
    LdaClassifier::LdaClassifier_Output_s out{};
    for (int frame = 0; frame < 6; ++frame) {
        for (int k = 0; k < training::kSamplesPerFrame; ++k) {
            // A strong bounce, as in a run, but a single step flag.
            vnx_Mobile_Output_s in{};
            in.accelerometer[2] = kGravityMs2 + 8.0f * std::sin(0.8f * k);
            vnx_StepDetector_Output_s step{};
            step.rawStepFlags = frame == 4 && k == 3 ? 1u : 0u;
            step.rawPosition = 0.1f * std::sin(0.8f * k);
            phone.reportNewMotion(&in);
            phone.reportNewStep(&step);
        }
        phone.generateOutput(&out);
    }
    EXPECT_EQ(phone.features()[2], 1.0f);
    EXPECT_EQ(out.classCode, kNotWalking);
    EXPECT_EQ(phone.coarseProbabilities()[2], 1.0f);
}

TEST(LdaClassifier, WatchRateStartsFromZeroAfterAReset)
{
    LdaClassifierWatch wrist;
    const auto config = window(4, 1);
    wrist.init(&config);
    wrist.enable(true);
    wrist.changePeriod(40000);
    vnx_Mobile_Output_s in{};
    in.accelerometer[2] = 9.81f;
    wrist.reportNewMotion(&in);
    EXPECT_FLOAT_EQ(wrist.rateMean(), 9.81f / 0.04f);
    // A frame of that one sample still gives finite features (no 0/0 variance).
    LdaClassifier::LdaClassifier_Output_s out{};
    wrist.generateOutput(&out);
    for (int i = 0; i < wrist.featureCount(); ++i)
        EXPECT_TRUE(std::isfinite(wrist.features()[i])) << "feature " << i;
}

/// The wrist's rate features (mean and deviation of the norm's rate of
/// change) after two 1-s frames of the norm g + bounce sin(2 pi 2 t) plus
/// sensor noise, sampled every periodUs.
std::vector<float> wristRateFeatures(std::int32_t periodUs, float bounceMs2, float noiseMs2)
{
    LdaClassifierWatch wrist;
    const auto config = window(1, 1);
    EXPECT_EQ(wrist.init(&config), VNX_STATUS_SUCCESS);
    wrist.enable(true);
    wrist.changePeriod(periodUs);
    vnx::testsupport::GaussianNoise noise(17);
    const int perFrame = 1000000 / periodUs;
    LdaClassifier::LdaClassifier_Output_s out{};
    for (int i = 0; i < 2 * perFrame; ++i) {
        const double t = i * periodUs * 1e-6;
        vnx_Mobile_Output_s in{};
        in.accelerometer[2] = static_cast<float>(
            9.81 + bounceMs2 * std::sin(2.0 * std::numbers::pi * 2.0 * t) + noiseMs2 * noise.next());
        wrist.reportNewMotion(&in);
        if ((i + 1) % perFrame == 0)
            wrist.generateOutput(&out);
    }
    return {wrist.features()[0], wrist.features()[1]};
}

TEST(LdaClassifier, WristRateOfChangeIsTakenAcrossTheFittedPeriodAtEveryRate)
{
    // Noise alone and a 2 Hz bounce: the deviation of the norm's rate of
    // change at 50 Hz to 5 kHz is that at the fitted 25 Hz. Between
    // neighbouring samples the noise's part grew with the rate, 16-fold at
    // 400 Hz, and a still watch's reading reached a walk's.
    const struct
    {
        const char* name;
        float bounceMs2, noiseMs2;
    } motions[] = {{"noise 0.03", 0.0f, 0.03f}, {"bounce 2.5, noise 0.03", 2.5f, 0.03f}};
    const struct
    {
        std::int32_t periodUs;
        int lag;
    } rates[] = {{20000, 2}, {10000, 4}, {5000, 8}, {2500, 16}, {1000, 40}, {200, 200}};
    for (const auto& m : motions) {
        const auto fitted = wristRateFeatures(40000, m.bounceMs2, m.noiseMs2);
        for (const auto& r : rates) {
            SCOPED_TRACE(testing::Message() << m.name << ", " << r.periodUs << " us");
            const auto features = wristRateFeatures(r.periodUs, m.bounceMs2, m.noiseMs2);
            EXPECT_NEAR(features[1], fitted[1], 0.15f * fitted[1]);
            EXPECT_NEAR(features[0], fitted[0], 0.1f * fitted[1]);
        }
    }
    for (const auto& r : rates) {
        LdaClassifierWatch wrist;
        const auto config = window(1, 1);
        wrist.init(&config);
        wrist.enable(true);
        wrist.changePeriod(r.periodUs);
        EXPECT_EQ(wrist.lagSamples(), r.lag) << r.periodUs;
    }
}

/// The features after `frames` frames of a steady motion sampled at 50 Hz:
/// the norm bouncing 2.5 m/s^2 at 2 Hz, a step flag every 0.5 s and a
/// vibration flag four times a second.
std::vector<float> steadyGaitFeatures(LdaClassifier& classifier, std::uint8_t n, int samplesPerFrame,
                                      int frames)
{
    constexpr std::int32_t kPeriodUs = 20000;
    const auto config = window(n);
    EXPECT_EQ(classifier.init(&config), VNX_STATUS_SUCCESS);
    classifier.enable(true);
    classifier.changePeriod(kPeriodUs);
    for (int i = 0; i < frames * samplesPerFrame; ++i) {
        vnx_Mobile_Output_s in{};
        in.accelerometer[2] =
            9.81f + 2.5f * static_cast<float>(std::sin(2.0 * std::numbers::pi * 2.0 * i / 50.0));
        vnx_StepDetector_Output_s step{};
        const int k = i % 25;
        step.rawStepFlags = (k == 3 ? 1u : 0u) | (k == 3 || k == 15 ? 1u << 8 : 0u);
        classifier.reportNewMotion(&in);
        classifier.reportNewStep(&step);
        if ((i + 1) % samplesPerFrame == 0) {
            LdaClassifier::LdaClassifier_Output_s out{};
            classifier.generateOutput(&out);
        }
    }
    return {classifier.features(), classifier.features() + classifier.featureCount()};
}

TEST(LdaClassifier, FeaturesOfASteadyGaitAreAlikeAtEveryFrameAndWindowLength)
{
    // Frames of one steady motion (2 steps and 4 vibration flags a second)
    // describe it with the same features whether a frame lasts 1, 1.5 or
    // 2 s and the window holds one frame or as many as the rings keep, so
    // the tables fit every frame and window length: the steps are 6 per 3 s
    // on a phone and 8 per 4 s on a wrist, the vibration flags 16 per 4 s.
    // Counted per window, one 1-s frame of a walk read as a still device and
    // 2-s frames doubled a walk's steps into a run's.
    const struct
    {
        bool phone;
        std::uint8_t windows[5];
        std::size_t stepFeature;
        float steps;
    } kinds[] = {{true, {1, 2, 3, 4, 10}, 2, 6.0f}, {false, {1, 2, 3, 4, 4}, 5, 8.0f}};
    for (const auto& kind : kinds) {
        std::vector<float> firstFrameLength;
        for (int samplesPerFrame : {50, 75, 100}) {
            std::vector<float> sameFrameLength;
            for (std::uint8_t n : kind.windows) {
                SCOPED_TRACE(testing::Message() << (kind.phone ? "phone" : "wrist") << ", frames of "
                                                << samplesPerFrame << " samples, window " << int(n));
                LdaClassifierMobile phone;
                LdaClassifierWatch wrist;
                LdaClassifier& classifier = kind.phone ? static_cast<LdaClassifier&>(phone) : wrist;
                const auto features = steadyGaitFeatures(classifier, n, samplesPerFrame, 12);
                EXPECT_NEAR(features[kind.stepFeature], kind.steps, 1e-4f);
                if (!kind.phone) {
                    EXPECT_NEAR(features[4], 16.0f, 1e-4f);
                }
                if (firstFrameLength.empty())
                    firstFrameLength = features;
                if (sameFrameLength.empty())
                    sameFrameLength = features;
                // Alike at every window length; at other frame lengths within a
                // percent: a frame's variances are sample variances (over count
                // - 1), which longer frames read a fraction of a percent lower.
                for (std::size_t i = 0; i < features.size(); ++i) {
                    EXPECT_NEAR(features[i], sameFrameLength[i],
                                1e-4f * (1.0f + std::fabs(sameFrameLength[i])))
                        << "feature " << i;
                    EXPECT_NEAR(features[i], firstFrameLength[i],
                                1e-2f * (1.0f + std::fabs(firstFrameLength[i])))
                        << "feature " << i;
                }
            }
        }
    }
}

/// frameSteps() of each 1-s frame (25 samples at 40 ms) of a step train
/// with a step flag at the given samples.
std::vector<float> frameSteps(const std::vector<int>& stepSamples, int frames)
{
    LdaClassifierMobile phone;
    const auto config = window(3);
    EXPECT_EQ(phone.init(&config), VNX_STATUS_SUCCESS);
    phone.enable(true);
    phone.changePeriod(training::kPeriodUs);
    std::vector<float> steps;
    std::size_t next = 0;
    for (int i = 0; i < frames * training::kSamplesPerFrame; ++i) {
        vnx_Mobile_Output_s in{};
        in.accelerometer[2] = 9.81f;
        vnx_StepDetector_Output_s step{};
        if (next < stepSamples.size() && stepSamples[next] == i) {
            step.rawStepFlags = 1;
            ++next;
        }
        phone.reportNewMotion(&in);
        phone.reportNewStep(&step);
        if ((i + 1) % training::kSamplesPerFrame == 0) {
            LdaClassifier::LdaClassifier_Output_s out{};
            phone.generateOutput(&out);
            steps.push_back(phone.frameSteps());
        }
    }
    return steps;
}

TEST(LdaClassifier, AFrameCountsTheShareOfTheStepInProgress)
{
    // A 2.4 Hz walk puts 2 or 3 whole steps into a 1-s frame; counted whole,
    // a one-frame window read it as 2 or 3 Hz, a walk or a run by turns.
    // With the elapsed share of the step in progress at each end, every
    // frame reads close to 2.4 steps, and the frames of a window still add
    // up to the steps taken.
    std::vector<int> walk;
    for (int k = 0; k < 48; ++k)
        walk.push_back(static_cast<int>(std::lround(k * 25.0 / 2.4)));
    const auto walking = frameSteps(walk, 24);
    float total = 0;
    for (std::size_t f = 0; f < walking.size(); ++f) {
        total += walking[f];
        if (f >= 2 && f < 19) {
            EXPECT_NEAR(walking[f], 2.4f, 0.25f) << "frame " << f;
        }
    }
    // Steps end at the walk's 48th; the one in progress then counts once.
    EXPECT_GE(total, 48.0f);
    EXPECT_LE(total, 49.0f);
    for (std::size_t f = 21; f < walking.size(); ++f)
        EXPECT_EQ(walking[f], 0.0f) << "frame " << f;

    // A peak every 2.4 s is a slow rhythm, not a walk: counted whole, a
    // one-frame window read every other frame as 3 steps per 3 s (a road's
    // buzz folded down to a slow beat at 25 Hz read as a slow walk). Each
    // frame reads its share of a step instead, under two steps per 3 s.
    const auto slow = frameSteps({10, 70, 130, 190, 250}, 10);
    for (std::size_t f = 3; f < 10; ++f)
        EXPECT_NEAR(slow[f], 1.0f / 2.4f, 0.05f) << "frame " << f;

    // Steps with no rhythm (4 s and more apart) count whole: one each.
    const auto lone = frameSteps({10, 130, 260}, 12);
    EXPECT_EQ(lone, (std::vector<float>{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}));
}

/// A phone's one-frame windows of a gait at cadenceHz, sampled at 100 Hz
/// (1-s frames): the norm bounces by bounceMs2 about gravity, and the step
/// channel's position swings once a step, held over 40-ms blocks as the
/// tracker's gait channels deliver it, with the step flagged on the first
/// block that rises above a fifth of its swing. What each frame reads:
/// x0 (mean norm above gravity) or the steps taken.
std::vector<float> oneFrameWindows(double cadenceHz, double bounceMs2, bool steps)
{
    constexpr std::int32_t kPeriodUs = 10000;
    constexpr int kBlock = 4;
    LdaClassifierMobile phone;
    const auto config = window(1);
    EXPECT_EQ(phone.init(&config), VNX_STATUS_SUCCESS);
    phone.enable(true);
    phone.changePeriod(kPeriodUs);
    std::vector<float> frames;
    float held = 0, previous = 0;
    bool armed = true;
    for (int i = 0; i < 30 * 100; ++i) {
        const double t = i * 1e-2;
        const double p = 2.0 * std::numbers::pi * cadenceHz * t;
        vnx_Mobile_Output_s in{};
        in.accelerometer[2] = static_cast<float>(9.81 + bounceMs2 * std::cos(p));
        vnx_StepDetector_Output_s step{};
        if ((i + 1) % kBlock == 0) {
            previous = held;
            held = static_cast<float>(-std::cos(p - 0.7));
            if (armed && held > 0.2f && held > previous) {
                step.rawStepFlags = 1;
                armed = false;
            }
            armed = armed || held < -0.2f;
        }
        step.rawPosition = held;
        phone.reportNewMotion(&in);
        phone.reportNewStep(&step);
        if ((i + 1) % 100 == 0) {
            LdaClassifier::LdaClassifier_Output_s out{};
            phone.generateOutput(&out);
            frames.push_back(steps ? phone.frameSteps() : phone.features()[0]);
        }
    }
    return frames;
}

TEST(LdaClassifier, AOneFrameWindowReadsABriskGaitSteadily)
{
    // A 1-s frame ends part way through a step. Its mean norm took that
    // part's share of the bounce, up to a seventh of it above or below
    // gravity by turns: a 2.6 Hz walk bouncing by 5 m/s^2 read 0.6 off and
    // ran in every other frame. Over the frame's whole steps it reads
    // gravity, within a block's share of a step (the steps are flagged on
    // blocks). And a step flagged on the channel's block is timed up to a
    // block (40 ms) late: the share of the step in progress at a frame's
    // end, and with it the frame's steps, swung by a tenth. Timed by the
    // rise that led to it, every frame reads the cadence.
    for (double cadenceHz : {2.2, 2.4, 2.6, 2.8, 3.0}) {
        SCOPED_TRACE(testing::Message() << cadenceHz << " Hz");
        const auto meanNorms = oneFrameWindows(cadenceHz, 5.0, false);
        const auto steps = oneFrameWindows(cadenceHz, 5.0, true);
        for (std::size_t f = 3; f < meanNorms.size(); ++f) {
            EXPECT_NEAR(meanNorms[f], 0.01f, 0.3f) << "frame " << f;
            EXPECT_NEAR(steps[f], cadenceHz, 0.05) << "frame " << f;
        }
    }
}

TEST(LdaClassifier, WindowLengthMustFitTheRings)
{
    const struct
    {
        bool phone;
        std::uint8_t n;
        int status;
    } cases[] = {{true, 0, VNX_STATUS_INVALID_CONFIG},  {true, 11, VNX_STATUS_INVALID_CONFIG},
                 {true, 10, VNX_STATUS_SUCCESS},        {true, 1, VNX_STATUS_SUCCESS},
                 {false, 0, VNX_STATUS_INVALID_CONFIG}, {false, 5, VNX_STATUS_INVALID_CONFIG},
                 {false, 4, VNX_STATUS_SUCCESS}};
    for (const auto& c : cases) {
        LdaClassifierMobile phone;
        LdaClassifierWatch wrist;
        LdaClassifier& classifier = c.phone ? static_cast<LdaClassifier&>(phone) : wrist;
        const auto config = window(c.n);
        EXPECT_EQ(classifier.init(&config), c.status) << c.phone << " " << int(c.n);
    }
    LdaClassifierMobile phone;
    EXPECT_EQ(phone.init(nullptr), VNX_STATUS_INVALID_CONFIG);
}

TEST(LdaClassifier, InputPeriodsAndVersions)
{
    LdaClassifierMobile phone;
    LdaClassifierWatch wrist;
    const struct
    {
        LdaClassifier* classifier;
        bool maximum;
        std::int32_t limit;
    } cases[] = {
        {&phone, false, 40000}, {&phone, true, 44444}, {&wrist, false, 40000}, {&wrist, true, 42105}};
    for (const auto& c : cases) {
        std::int32_t period = 100000;
        c.classifier->applyInputPeriod(c.maximum, period);
        EXPECT_EQ(period, c.limit);
        period = 10000;
        c.classifier->applyInputPeriod(c.maximum, period);
        EXPECT_EQ(period, 10000);
        EXPECT_EQ(c.classifier->getVersion(), 1);
    }
}

TEST(LdaModelTables, GivenRowsAreKeptExactly)
{
    const struct
    {
        const float* row;
        std::vector<float> values;
    } rows[] = {
        {lda::phoneMean_[0], {10.783f, 0.0931f, 8.6027f}},
        {lda::phoneMean_[4], {1.0584f, 0.026493f, 5.1155f}},
        {lda::phoneMean_[12], {0.03182f, 0.0037422f, 0.58333f}},
        {lda::phoneMean_[13], {0.05833f, 0.00055069f, 0.0f}},
        {lda::watchMean_[0], {-0.051717f, 354.87f, 10.799f, 13.661f, 8.7551f, 8.7347f}},
        {lda::watchMean_[11], {0.020892f, 39.038f, 0.046812f, 0.73014f, 4.7966f, 0.74576f}},
        {lda::watchMean_[16], {-0.080019f, 129.96f, 0.14814f, 1.7705f, 8.4242f, 1.2424f}},
    };
    for (const auto& r : rows)
        for (std::size_t i = 0; i < r.values.size(); ++i)
            EXPECT_EQ(r.row[i], r.values[i]) << i;
    // Class 13 (a phone on a table): a02 = a12 = 0, a22 = 9.901e5.
    EXPECT_EQ(lda::phoneInvCovUpperTriangle_[13][2], 0.0f);
    EXPECT_EQ(lda::phoneInvCovUpperTriangle_[13][4], 0.0f);
    EXPECT_EQ(lda::phoneInvCovUpperTriangle_[13][5], 9.901e5f);
    EXPECT_EQ(lda::phonePrefactor_[0], -0.42387f);
    EXPECT_EQ(lda::phonePrefactor_[13], 15.636f);
    EXPECT_EQ(lda::watchPrefactor_[0], -11.428f);
    EXPECT_EQ(lda::watchPrefactor_[14], -0.35449f);
}

/// Whether the symmetric matrix of an upper triangle has positive pivots.
bool positiveDefinite(const float* triangle, int d)
{
    std::vector<double> a(d * d);
    for (int i = 0, t = 0; i < d; ++i)
        for (int j = i; j < d; ++j, ++t)
            a[i * d + j] = a[j * d + i] = triangle[t];
    for (int j = 0; j < d; ++j) {
        if (!(a[j * d + j] > 0))
            return false;
        for (int i = j + 1; i < d; ++i) {
            const double l = a[i * d + j] / a[j * d + j];
            for (int k = j; k < d; ++k)
                a[i * d + k] -= l * a[j * d + k];
        }
    }
    return true;
}

TEST(LdaModelTables, EveryInverseCovarianceIsPositiveDefinite)
{
    for (int k = 0; k < lda::kPhoneClasses; ++k)
        EXPECT_TRUE(positiveDefinite(lda::phoneInvCovUpperTriangle_[k], lda::kPhoneFeatures))
            << "phone " << k;
    for (int k = 0; k < lda::kWatchClasses; ++k)
        EXPECT_TRUE(positiveDefinite(lda::watchInvCovUpperTriangle_[k], lda::kWatchFeatures))
            << "wrist " << k;
}

TEST(LdaClassifier, FramesAllocateNothing)
{
    LdaClassifierMobile phone;
    LdaClassifierWatch wrist;
    const auto records = walk(20.0, 2.0, training::kPeriodUs);
    for (LdaClassifier* classifier :
         {static_cast<LdaClassifier*>(&phone), static_cast<LdaClassifier*>(&wrist)}) {
        const auto config = window(3);
        classifier->init(&config);
        classifier->enable(true);
        classifier->changePeriod(training::kPeriodUs);
        int decided = 0;
        const long allocations = vnx::test::allocationsDuring([&] {
            for (std::size_t i = 0; i < records.size(); ++i) {
                vnx_StepDetector_Output_s step{};
                classifier->reportNewMotion(&records[i]);
                classifier->reportNewStep(&step);
                if (i % 25 == 24) {
                    LdaClassifier::LdaClassifier_Output_s out{};
                    classifier->generateOutput(&out);
                    decided += out.classCode != kNone;
                }
            }
        });
        EXPECT_EQ(allocations, 0);
        EXPECT_GT(decided, 10);
    }
}

} // namespace
