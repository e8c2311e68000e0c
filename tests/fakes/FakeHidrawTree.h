// SPDX-License-Identifier: GPL-3.0-or-later
// A sysfs and /dev tree of hidraw devices in a temporary folder, laid out as the
// kernel lays it out, with an open() stand-in that turns a node into a socket pair
// (SOCK_SEQPACKET keeps report boundaries) whose other end the test holds.
//
// As the kernel does (seen on Linux 6.1 through uhid and a USB gadget): a USB device's
// HID_NAME is its manufacturer and product joined by a blank; an unplugged device's
// open nodes poll as hung up and read EIO; a device plugged in again while its old node
// is still open gets the next hidraw number and a new HID device number. Where it
// differs: sysfs gives report_descriptor an st_size of 4096 whatever its length, a
// regular file here has its true size; the kernel adds POLLERR to the hang-up and
// refuses writes with ENODEV, a node unplugged here takes writes and passes them nowhere.
#pragma once

#include "hid/HidrawBackend.h"

#include <QTemporaryDir>
#include <cerrno>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

struct FakeHidraw
{
    unsigned number = 0; // N of hidrawN
    uint16_t bus = 0x0003;
    uint16_t vendorId = 0x0483;
    uint16_t productId = 0x5840;
    // On a USB device: the bytes of its "manufacturer" and "product" attributes,
    // nullopt for none.
    std::optional<std::string> usbManufacturer = std::string("Maker\n");
    std::optional<std::string> usbProduct = std::string("RAZAZURORAV-2\n");
    // HID_NAME, nullopt for none; unless given, the name usbhid makes of the strings.
    std::optional<std::string> hidName = usbHidName(usbManufacturer, usbProduct);
    std::vector<uint8_t> descriptor = {};
    bool usbParent = true; // false: a uhid device under devices/virtual
    bool withUevent = true;
    bool withNode = true; // the /dev node
    // The USB device's folder name, its port path; empty: "1-N".
    std::string usbPort = {};
    std::optional<std::string> usbSerial = std::nullopt; // its "serial" attribute
    std::optional<std::string> hidUniq = std::nullopt;   // HID_UNIQ
    std::optional<std::string> hidPhys = std::nullopt;   // HID_PHYS; nullopt: as usbhid makes it

    static std::string usbHidName(const std::optional<std::string>& manufacturer,
                                  const std::optional<std::string>& product);
};

class FakeHidrawTree
{
public:
    FakeHidrawTree();
    ~FakeHidrawTree();

    std::string sysRoot() const { return m_dir.filePath("sys").toStdString(); }
    std::string devRoot() const { return m_dir.filePath("dev").toStdString(); }
    std::string procRoot() const { return m_dir.filePath("proc").toStdString(); }
    std::string nodePath(unsigned number) const;

    void add(const FakeHidraw& device); // sysfs entries, then the node, as the kernel does
    void removeNode(unsigned number);
    void removeSysfs(unsigned number);
    // The device pulled out, in the kernel's order: its open nodes go dead (poll hung
    // up, read EIO; the test's ends of them are closed), then the node, then sysfs.
    void unplug(unsigned number);
    // Plugs device in under the lowest hidraw number that is free, and returns it: a
    // number stays taken while a node of an unplugged device is still open.
    unsigned plugIn(FakeHidraw device);

    // Another process holds the node's lock, as the kernel's lock table shows it;
    // program: its comm, nullopt for a process whose comm cannot be read.
    void holdNode(unsigned number, int pid, const std::optional<std::string>& program);

    // The backend under test, on this tree, with the socket-pair open().
    std::unique_ptr<hid::HidrawBackend> makeBackend();
    hid::HidrawBackend::OpenFunction openFunction();

    // open() of this node fails with error (EACCES: as without the udev rule; EBUSY,
    // ENODEV ...), whoever runs the test: a mode that refuses others does not refuse root.
    void failOpen(unsigned number, int error) { m_openErrors[nodePath(number)] = error; }
    void denyOpen(unsigned number) { failOpen(number, EACCES); }
    // The test's end of the node's last opening, -1 before any; owned by the tree.
    int peer(unsigned number) const;

private:
    // One opening of a node: the descriptor handed out and the file it was then, to
    // tell whether the opener has closed it since (the number may be reused).
    struct Opening
    {
        std::string path;
        int fd;
        dev_t device;
        ino_t inode;
        bool stillOpen() const;
    };

    int fakeOpen(const char* path, int flags);
    void killOpenings(const std::string& path);

    QTemporaryDir m_dir;
    std::map<std::string, int> m_openErrors;
    std::map<std::string, int> m_peers;
    std::vector<Opening> m_openings;
    std::map<unsigned, std::string> m_hidDirs; // relative to sys/
    unsigned m_hidDevices = 0;                 // HID device numbers given so far
};
