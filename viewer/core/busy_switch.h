#pragma once
// The main window's "busy" switch: while it is off, the selection handler ignores selection
// changes, so that no preview starts and the range anchor stays where it was. Whoever changes many
// selections at once, or empties the list, turns it off through a guard, which puts the previous
// state back on every path out. Main thread only.
namespace kv::viewer {

class BusySwitch {
public:
    bool On() const { return m_on; }

    class Off {
    public:
        explicit Off(BusySwitch& target) : m_target(target), m_previous(target.m_on) { target.m_on = false; }
        ~Off() { m_target.m_on = m_previous; }
        Off(const Off&) = delete;
        Off& operator=(const Off&) = delete;

    private:
        BusySwitch& m_target;
        bool m_previous;
    };

private:
    bool m_on = true;
};

}  // namespace kv::viewer
