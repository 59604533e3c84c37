#pragma once

#include "link/LinkDispatch.h"
#include "link/Port.h"

#include <memory>
#include <type_traits>

namespace zor::link {

// A backend that lives on the link's thread, usable from the windows' thread: every operation
// runs there while the caller waits, and the backend's data notification comes on that thread.
// The backend is destroyed there too.
class ThreadedPort : public Port
{
public:
    // scheduler: the link thread's.
    ThreadedPort(LinkDispatch &dispatch, zor::Scheduler &scheduler, std::unique_ptr<Port> backend);
    ~ThreadedPort() override;

    void close() override;
    void selectPortNumber(int n) override;
    void open() override;
    bool isOpen() const override;
    int portNumber() const override;
    void purgeReceive() override;
    void purgeTransmit() override;
    int bytesWaiting() const override;
    quint8 readByte() override;
    void writeByte(quint8 byte) override;
    void setDtr(bool level) override;
    void setRts(bool level) override;
    bool dtr() const override;
    bool rts() const override;
    QString deviceName(int n) const override;
    QString describeDevice(int n, int language) const override;
    void reserve(bool on) override;

protected:
    // Unused: every operation above goes to the backend as a whole.
    void openDevice(int) override {}
    void closeDevice() override {}
    bool deviceOpen() const override { return false; }
    void applyDtr(bool) override {}
    void applyRts(bool) override {}

private:
    template <class F> auto onLink(F f) const
    {
        using Result = decltype(f());
        if constexpr (std::is_void_v<Result>) {
            m_dispatch.call(f);
        } else {
            Result result{};
            m_dispatch.call([&] { result = f(); });
            return result;
        }
    }

    LinkDispatch &m_dispatch;
    std::unique_ptr<Port> m_backend;
};

} // namespace zor::link
