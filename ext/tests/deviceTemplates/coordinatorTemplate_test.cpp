/*
 * Exercises the coordinator domain template through TestCoordinator and TestDevice, with
 * RecordingListener turning every listener callback into one line of a shared log so each test can
 * compare the exact order of notifications. Tests add devices and file handles, register or
 * unregister listeners, then compare the log. A device report is an added or removed line followed
 * by a status of kind 1 or 2, and a file handle report is an fd line followed by a status of kind
 * 3 or 4. The fixture owns all listeners and the live-device counter, and declares the domain last
 * so it is torn down first.
 */
#include "deviceTemplates/CoordinatorTemplate.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/allocationCounter.h"
#include "support/recordBytes.h"
#include "support/testDomain.h"

namespace {

using vnx::DeviceInterface;
using vnx::DomainInterface;
using vnx::testsupport::TestCoordinator;
using vnx::testsupport::TestDevice;

// Writes down every call it gets, as text.
class RecordingListener : public vnx::DomainListenerInterface
{
  public:
    // The log is borrowed and shared by every listener of a fixture, so their lines interleave in
    // call order; the name prefixes each line to tell them apart.
    explicit RecordingListener(std::vector<std::string>* log, const char* name) : log_(log), name_(name) {}

    void statusCallback(vnx::ModuleConfigInterface* source, const vnx_StructStatus_s* status) override
    {
        // The status is read as the domain's status layout: kinds up to 2 name a device and its
        // type, higher kinds a file descriptor, as the branch below reads them.
        const auto* domainStatus = reinterpret_cast<const vnx_Domain_Status_s*>(status);
        std::string line = name_ + " status " + std::to_string(domainStatus->statusKind);
        if (domainStatus->statusKind <= 2) {
            line += ' ';
            line += idOf(static_cast<DeviceInterface*>(domainStatus->subject.device.device));
            line += " type ";
            line += std::to_string(domainStatus->subject.device.deviceType);
        } else {
            line += " fd ";
            line += std::to_string(domainStatus->subject.fileHandle);
        }
        // Each status must name its sender by address in the header and carry zero result and
        // extra fields; a mismatch shows as a test failure, not as a missing log line.
        EXPECT_EQ(domainStatus->status.header.instanceId, reinterpret_cast<uintptr_t>(source));
        EXPECT_EQ(domainStatus->status.result, 0u);
        EXPECT_EQ(domainStatus->status.extra, 0);
        log_->push_back(line);
        // The raw bytes of the whole struct are kept, so StatusesCarryNoStackBytes can compare two
        // reports including bytes the domain did not set by name.
        const auto* bytes = reinterpret_cast<const uint8_t*>(status);
        statuses.emplace_back(bytes, bytes + sizeof(vnx_Domain_Status_s));
        // The hook runs after the line is logged, so anything it triggers appears after this
        // status in the log.
        if (onStatus) {
            onStatus();
        }
    }
    void deviceAdded(DeviceInterface* device) override
    {
        log_->push_back(name_ + " added " + idOf(device));
        // Lets a test act from inside the domain's fan-out of an add, for example to unregister
        // itself.
        if (onDeviceAdded) {
            onDeviceAdded();
        }
    }
    void deviceRemoved(DeviceInterface* device) override
    {
        log_->push_back(name_ + " removed " + idOf(device));
    }
    void fileHandleAdded(DomainInterface*, int fd, short events) override
    {
        log_->push_back(name_ + " fd added " + std::to_string(fd) + "/" + std::to_string(events));
    }
    void fileHandleRemoved(DomainInterface*, int fd) override
    {
        log_->push_back(name_ + " fd removed " + std::to_string(fd));
    }

    std::function<void()> onDeviceAdded;
    std::function<void()> onStatus;
    /// Every status as sent, byte for byte.
    std::vector<std::vector<uint8_t>> statuses;

  private:
    // Every device these tests add is a TestDevice, so the cast reads its numeric id; the expected
    // logs show ids counting from 1 in order of adding.
    static std::string idOf(DeviceInterface* device)
    {
        std::string id = "#";
        id += std::to_string(static_cast<TestDevice*>(device)->id());
        return id;
    }

    std::vector<std::string>* log_;
    std::string name_;
};

// Listeners outlive the domain: it tells them of its devices as it closes.
class CoordinatorTemplateTest : public ::testing::Test
{
  protected:
    std::vector<std::string> log_;
    RecordingListener l_{&log_, "l"};
    RecordingListener late_{&log_, "late"};
    RecordingListener stays_{&log_, "stays"};
    RecordingListener stranger_{&log_, "stranger"};
    RecordingListener a_{&log_, "a"};
    RecordingListener b_{&log_, "b"};
    RecordingListener newcomer_{&log_, "new"};
    // Handed to the domain and to each TestDevice; tests read it to see how many devices are still
    // alive after removals and closing.
    int liveDevices_ = 0;
    // Declared after the listeners and the counter, so it is destroyed before them and can still
    // report its devices to them as it closes.
    TestCoordinator domain_{&liveDevices_};
};

TEST_F(CoordinatorTemplateTest, ALateListenerGetsTheDevicesReplayedOldestFirst)
{
    domain_.addDevice();
    domain_.addDevice();
    // The replay gives each existing device as an added line then a status of kind 1, oldest
    // first.
    ASSERT_EQ(domain_.registerDomainListener(&late_), 0);
    EXPECT_EQ(log_, (std::vector<std::string>{"late added #1", "late status 1 #1 type 119", "late added #2",
                                              "late status 1 #2 type 119"}));

    // A second registration replays again but keeps one entry.
    log_.clear();
    // Registering the same listener again replays again, yet the later add below yields only two
    // lines, so the domain keeps a single entry for it.
    domain_.registerDomainListener(&late_);
    EXPECT_EQ(log_.size(), 4u);
    log_.clear();
    domain_.addDevice();
    EXPECT_EQ(log_, (std::vector<std::string>{"late added #3", "late status 1 #3 type 119"}));
    // A null listener is refused with -2.
    EXPECT_EQ(domain_.registerDomainListener(nullptr), -2);
}

TEST_F(CoordinatorTemplateTest, UnregisteringTellsTheListenerAloneThatEverythingGoes)
{
    domain_.registerDomainListener(&stays_);
    domain_.addDevice();
    domain_.addFileHandle(7, 1);
    log_.clear();

    // Never registered: still told.
    ASSERT_EQ(domain_.unregisterDomainListener(&stranger_), 0);
    // Unregistering returns 0 and reports every device and file handle as removed to that listener
    // alone, even one never registered; stays_ gets none of these lines.
    EXPECT_EQ(log_, (std::vector<std::string>{"stranger removed #1", "stranger status 2 #1 type 119",
                                              "stranger fd removed 7", "stranger status 4 fd 7"}));
    log_.clear();
    // stays_ hears its own four removal lines here, then nothing for the device added after.
    domain_.unregisterDomainListener(&stays_);
    domain_.addDevice();
    EXPECT_EQ(log_.size(), 4u) << "the departed listener hears nothing more";
}

TEST_F(CoordinatorTemplateTest, ProcessRemovesTheDevicesThatAskAfterTheWalkLastFirst)
{
    TestDevice* first = domain_.addDevice();
    TestDevice* second = domain_.addDevice();
    TestDevice* third = domain_.addDevice();
    TestDevice* fourth = domain_.addDevice();
    // Only VNX_STATUS_DEVICE_REMOVED leads to removal; the -5 answer leaves the first device in
    // place.
    first->processAnswer = -5; // other errors are ignored
    second->processAnswer = VNX_STATUS_DEVICE_REMOVED;
    third->processAnswer = VNX_STATUS_DEVICE_REMOVED;
    domain_.registerDomainListener(&l_);
    log_.clear();

    // process still returns 0; removals are reported in reverse order of the walk, #3 before #2,
    // each followed by a status of kind 2.
    EXPECT_EQ(domain_.process(), 0);
    EXPECT_EQ(fourth->processCount, 1) << "devices after a removed one are processed in the same pass";
    EXPECT_EQ(log_, (std::vector<std::string>{"l removed #3", "l status 2 #3 type 119", "l removed #2",
                                              "l status 2 #2 type 119"}));
    EXPECT_EQ(domain_.deviceCount(), 2u);
    // Removed devices are also deleted: the live count drops from 4 to 2.
    EXPECT_EQ(liveDevices_, 2);
    EXPECT_EQ(first->processCount, 1);
}

TEST_F(CoordinatorTemplateTest, CloseDomainTellsRemovalWithoutStatusAndDeletes)
{
    domain_.registerDomainListener(&l_);
    TestDevice* device = domain_.addDevice();
    domain_.addDevice();
    log_.clear();
    // A null device and one the domain never added are both refused with
    // VNX_STATUS_DEVICE_NOT_FOUND and no listener is told anything.
    EXPECT_EQ(domain_.deviceRemove(nullptr), VNX_STATUS_DEVICE_NOT_FOUND);
    auto outsider = std::make_unique<TestDevice>(&domain_, 99, &liveDevices_);
    EXPECT_EQ(domain_.deviceRemove(outsider.get()), VNX_STATUS_DEVICE_NOT_FOUND);
    EXPECT_TRUE(log_.empty());

    // Removing a member tells listeners with a removed line and a status of kind 2, and deletes
    // it.
    EXPECT_EQ(domain_.deviceRemove(device), 0);
    EXPECT_EQ(log_, (std::vector<std::string>{"l removed #1", "l status 2 #1 type 119"}));
    log_.clear();
    // closeDomain reports each remaining device with a removed line only, no status, and deletes
    // it; the outsider, owned by its unique_ptr, is the one left alive.
    domain_.closeDomain();
    EXPECT_EQ(log_, std::vector<std::string>{"l removed #2"});
    EXPECT_EQ(liveDevices_, 1) << "only the outsider is left";
    EXPECT_EQ(domain_.deviceCount(), 0u);
}

TEST_F(CoordinatorTemplateTest, FileHandlesAreListedAndReportedWithTheirDescriptor)
{
    domain_.registerDomainListener(&l_);
    // Adding the same descriptor twice succeeds and is reported both times.
    EXPECT_TRUE(domain_.addFileHandle(5, 1));
    EXPECT_TRUE(domain_.addFileHandle(5, 4));
    EXPECT_TRUE(domain_.removeFileHandle(9)); // unknown: still reported
    // Each fd report is an fd line followed by a status naming the descriptor, kind 3 for added
    // and 4 for removed.
    EXPECT_TRUE(domain_.removeFileHandle(5));
    EXPECT_EQ(log_, (std::vector<std::string>{"l fd added 5/1", "l status 3 fd 5", "l fd added 5/4",
                                              "l status 3 fd 5", "l fd removed 9", "l status 4 fd 9",
                                              "l fd removed 5", "l status 4 fd 5"}));
    log_.clear();
    // The replay lists descriptor 5 once, with the events of its latest add, 4 rather than 1.
    domain_.registerDomainListener(&late_);
    EXPECT_EQ(log_, (std::vector<std::string>{"late fd added 5/4", "late status 3 fd 5"}));
}

TEST_F(CoordinatorTemplateTest, StatusesCarryNoStackBytes)
{
    // The domain builds each status on its stack: the same report over
    // stacks of different contents reads the same, byte for byte.
    domain_.registerDomainListener(&l_);
    // Two different fill patterns; painting just before each call means any status byte left unset
    // would differ between the two rounds.
    for (std::uint8_t pattern : {0x11, 0xEE}) {
        vnx::testsupport::paintStack(pattern);
        domain_.addFileHandle(5, 1);
        vnx::testsupport::paintStack(pattern);
        domain_.removeFileHandle(5);
    }
    // Statuses arrive as add, remove, add, remove, so entries 0 and 2 are the adds and 1 and 3 the
    // removes.
    ASSERT_EQ(l_.statuses.size(), 4u);
    EXPECT_EQ(l_.statuses[0], l_.statuses[2]) << "fd added";
    EXPECT_EQ(l_.statuses[1], l_.statuses[3]) << "fd removed";
}

TEST_F(CoordinatorTemplateTest, AListenerMayLeaveOrBringAnotherDuringAFanOut)
{
    // Listeners are visited in ascending order of address.
    RecordingListener* low = &a_ < &b_ ? &a_ : &b_;
    RecordingListener* high = low == &a_ ? &b_ : &a_;
    domain_.registerDomainListener(low);
    domain_.registerDomainListener(high);
    log_.clear();

    // The first one unregisters itself and registers a new one when told of
    // a device: it hears nothing more, the other one still does, the new one
    // starts with its replay.
    low->onDeviceAdded = [&] {
        low->onDeviceAdded = nullptr;
        // Unregistering inside the fan-out at once tells this listener that #1 is removed, so it
        // never gets the kind 1 status of the add it was hearing.
        domain_.unregisterDomainListener(low);
        // The newcomer hears #1 only through its replay; the add under way does not reach it a
        // second time.
        domain_.registerDomainListener(&newcomer_);
    };
    domain_.addDevice();
    const std::string lowName = low == &a_ ? "a" : "b";
    const std::string highName = low == &a_ ? "b" : "a";
    // The higher listener still hears the add after all of this.
    EXPECT_EQ(log_, (std::vector<std::string>{lowName + " added #1", lowName + " removed #1",
                                              lowName + " status 2 #1 type 119", "new added #1",
                                              "new status 1 #1 type 119", highName + " added #1",
                                              highName + " status 1 #1 type 119"}));
    log_.clear();
    domain_.addDevice();
    EXPECT_EQ(log_.size(), 4u) << "two listeners now: the newcomer and the one that stayed";
}

TEST_F(CoordinatorTemplateTest, StatusOfAnotherSourceIsPassedOnAsTheDomains)
{
    struct SourceCheck : vnx::DomainListenerInterface
    {
        // A minimal listener that only records what statusCallback receives.
        void statusCallback(vnx::ModuleConfigInterface* source, const vnx_StructStatus_s* status) override
        {
            seenSource = source;
            seenStatus = status;
        }
        void deviceAdded(DeviceInterface*) override {}
        void deviceRemoved(DeviceInterface*) override {}
        void fileHandleAdded(DomainInterface*, int, short) override {}
        void fileHandleRemoved(DomainInterface*, int) override {}
        vnx::ModuleConfigInterface* seenSource = nullptr;
        const vnx_StructStatus_s* seenStatus = nullptr;
    } check;
    domain_.registerDomainListener(&check);
    vnx_StructStatus_s status = {};
    TestDevice* device = domain_.addDevice();
    // A status from a device reaches listeners as the domain's own: the source becomes the domain
    // and the status pointer is passed unchanged.
    domain_.statusCallback(device, &status);
    EXPECT_EQ(check.seenSource, static_cast<DomainInterface*>(&domain_));
    EXPECT_EQ(check.seenStatus, &status);
    // check lives on this test's stack, so it leaves before it goes out of scope, ahead of the
    // domain's teardown.
    domain_.unregisterDomainListener(&check);
}

TEST_F(CoordinatorTemplateTest, ProcessingAllocatesNothingOnceWarm)
{
    domain_.registerDomainListener(&l_);
    for (int i = 0; i < 3; ++i) {
        domain_.addDevice();
    }
    // This first pass is the warm-up; whatever it allocates is outside the count.
    domain_.process();
    // allocationsDuring counts allocations made while the lambda runs; 100 further passes over
    // three devices must make none.
    EXPECT_EQ(vnx::test::allocationsDuring([&] {
                  for (int i = 0; i < 100; ++i) {
                      domain_.process();
                  }
              }),
              0);
}

} // namespace
