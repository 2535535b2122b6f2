// Says no coroutine keyword: it only includes the header that defines one.
#pragma once

#include "held_value.h"

#include <memory>
#include <utility>

class HeldView
{
public:
    explicit HeldView(std::shared_ptr<int> held) : m_held(std::move(held)) { }
    int value() const { return *m_held; }
    QCoro::Task<int> load() const { return heldValue(m_held); }

private:
    std::shared_ptr<int> m_held;
};
