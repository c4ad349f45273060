// LDA activity classifiers: the confusion matrix of each on fresh seeds of
// the labelled synthetic scenarios at 25, 50 and 100 Hz (rows: true coarse
// class and, under it, each motion of the class; columns: the verdict;
// printed once; at each frame and window length the tables are fitted on,
// gaits on a swinging arm and held still in turn), and the cost of one
// classification frame.

#include <benchmark/benchmark.h>

#include <cstdio>

#include "ldaScenarios.h"

namespace {

using namespace vnx::ldatraining;
using vnx::activity::LdaClassifier;

constexpr std::uint64_t kFreshSeed = 500000; // far from the training seeds
constexpr int kRuns = 6;                     ///< two at each rate of kRunPeriodsUs
constexpr int kFrames = 40;

/// % of the frames of each verdict (0 running, 1 walking, 2 not walking,
/// 3 arm motion, 4 none) in `row`.
void printRow(const char* label, const int (&row)[5])
{
    int total = 0;
    for (int c = 0; c < 5; ++c)
        total += row[c];
    std::printf("  %-20s", label);
    for (int c = 0; c < 5; ++c)
        std::printf(" %6.1f%%", total > 0 ? 100.0 * row[c] / total : 0.0);
    std::printf("\n");
}

template <class Classifier, int Classes>
void printConfusion(const char* title, const Scenario (&scenarios)[Classes], std::uint8_t window,
                    std::uint32_t frameUs, const int* groupOf, int groups)
{
    int matrix[4][5] = {};
    int byScenario[Classes][5] = {};
    for (int k = 0; k < Classes; ++k) {
        for (int run = 0; run < kRuns; ++run) {
            Classifier classifier;
            const RunSettings settings{window, kRunPeriodsUs[run % 3], frameUs};
            runScenario(classifier, scenarios[k], kFreshSeed + 100 * k + run, kFrames, settings,
                        [&](const float*, std::uint8_t c) {
                            ++matrix[groupOf[k]][c > 4 ? 4 : c];
                            ++byScenario[k][c > 4 ? 4 : c];
                        });
        }
    }
    std::printf("%s, %.0f-s frames, window %d: rows true class, columns verdict 0 running, 1 walking, 2 not "
                "walking, 3 arm motion, 4 none\n",
                title, frameUs * 1e-6, window);
    static const char* const kGroupNames[4] = {"running", "walking", "not walking", "arm motion"};
    for (int g = 0; g < groups; ++g) {
        printRow(kGroupNames[g], matrix[g]);
        // Each motion of the group beside it: a class that gives way shows
        // even where the group's share hides it.
        for (int k = 0; k < Classes; ++k)
            if (groupOf[k] == g) {
                char label[32];
                std::snprintf(label, sizeof label, "  %s", scenarios[k].name);
                printRow(label, byScenario[k]);
            }
    }
}

void BM_ConfusionMatrices(benchmark::State& state)
{
    static const int phoneGroups[16] = {0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2};
    static const int watchGroups[20] = {0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 3, 3, 3, 3};
    for (auto _ : state) {
        for (std::uint32_t frameUs : kFramesUs) {
            for (std::uint8_t window : kPhoneWindows)
                printConfusion<vnx::activity::LdaClassifierMobile>("phone", kPhoneScenarios, window, frameUs,
                                                                   phoneGroups, 3);
            for (std::uint8_t window : kWatchWindows)
                printConfusion<vnx::activity::LdaClassifierWatch>("wrist", kWatchScenarios, window, frameUs,
                                                                  watchGroups, 4);
        }
    }
}
BENCHMARK(BM_ConfusionMatrices)->Iterations(1)->Unit(benchmark::kMillisecond);

template <class Classifier> void BM_Frame(benchmark::State& state, std::uint8_t window)
{
    Classifier classifier;
    const vnx_ActivityClassifier_Lda_Config_s config{0, window, {0, 0, 0}};
    classifier.init(&config);
    classifier.enable(true);
    classifier.changePeriod(kPeriodUs);
    vnx_Mobile_Output_s in{};
    in.accelerometer[2] = 9.81f;
    vnx_StepDetector_Output_s step{};
    LdaClassifier::LdaClassifier_Output_s out{};
    for (auto _ : state) {
        for (int k = 0; k < kSamplesPerFrame; ++k) {
            classifier.reportNewMotion(&in);
            classifier.reportNewStep(&step);
        }
        classifier.generateOutput(&out);
        benchmark::DoNotOptimize(out);
    }
}
void BM_PhoneFrame(benchmark::State& state)
{
    BM_Frame<vnx::activity::LdaClassifierMobile>(state, kPhoneWindow);
}
BENCHMARK(BM_PhoneFrame);

void BM_WristFrame(benchmark::State& state)
{
    BM_Frame<vnx::activity::LdaClassifierWatch>(state, kWatchWindow);
}
BENCHMARK(BM_WristFrame);

} // namespace
