// A sysfs and /dev tree of hidraw devices in a temporary folder, laid out as the
// kernel lays it out, with an open() stand-in that turns a node into a socket pair
// (SOCK_SEQPACKET keeps report boundaries) whose other end the test holds.
#pragma once

#include "hid/HidrawBackend.h"

#include <QTemporaryDir>
#include <cerrno>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct FakeHidraw
{
    unsigned number = 0; // N of hidrawN
    uint16_t bus = 0x0003;
    uint16_t vendorId = 0x0483;
    uint16_t productId = 0x5840;
    // On a USB device: the bytes of its "product" attribute, nullopt for none.
    std::optional<std::string> usbProduct = std::string("RAZAZURORAV-2\n");
    std::optional<std::string> hidName = std::string("Kernel Name");
    std::vector<uint8_t> descriptor = {};
    bool usbParent = true; // false: a uhid device under devices/virtual
    bool withUevent = true;
    bool withNode = true; // the /dev node
};

class FakeHidrawTree
{
public:
    FakeHidrawTree();
    ~FakeHidrawTree();

    std::string sysRoot() const { return m_dir.filePath("sys").toStdString(); }
    std::string devRoot() const { return m_dir.filePath("dev").toStdString(); }
    std::string nodePath(unsigned number) const;

    void add(const FakeHidraw& device); // sysfs entries, then the node, as the kernel does
    void removeNode(unsigned number);
    void removeSysfs(unsigned number);

    // The backend under test, on this tree, with the socket-pair open().
    std::unique_ptr<hid::HidrawBackend> makeBackend();
    hid::HidrawBackend::OpenFunction openFunction();

    // open() of this node fails with error (EACCES: as without the udev rule; EBUSY,
    // ENODEV ...), whoever runs the test: a mode that refuses others does not refuse root.
    void failOpen(unsigned number, int error) { m_openErrors[nodePath(number)] = error; }
    void denyOpen(unsigned number) { failOpen(number, EACCES); }
    // The test's end of the node's last opening, -1 before any; owned by the tree.
    int peer(unsigned number) const;
    // Closes the test's end: the backend's end sees the device go.
    void unplugPeer(unsigned number);

private:
    int fakeOpen(const char* path, int flags);

    QTemporaryDir m_dir;
    std::map<std::string, int> m_openErrors;
    std::map<std::string, int> m_peers;
    std::map<unsigned, std::string> m_hidDirs; // relative to sys/
};
