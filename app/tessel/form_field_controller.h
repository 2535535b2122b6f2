#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>

// The holder of one selected value of a form control (possibly none), owned by a
// screen's model. Setting a different value notifies every listener; setting the value
// already held notifies nobody.
template<class T>
class FormFieldController
{
    using Listeners = std::map<int, std::function<void()>>;

public:
    // Keeps a listener registered while it lives; safe to drop after the controller went.
    class Subscription
    {
    public:
        Subscription() = default;
        Subscription(std::weak_ptr<Listeners> listeners, int id)
            : m_listeners(std::move(listeners))
            , m_id(id)
        {
        }
        Subscription(Subscription &&other) noexcept { *this = std::move(other); }
        Subscription &operator=(Subscription &&other) noexcept
        {
            cancel();
            m_listeners = std::exchange(other.m_listeners, {});
            m_id = other.m_id;
            return *this;
        }
        ~Subscription() { cancel(); }
        void cancel()
        {
            if (auto listeners = m_listeners.lock())
                listeners->erase(m_id);
            m_listeners.reset();
        }

    private:
        std::weak_ptr<Listeners> m_listeners;
        int m_id = 0;
    };

    explicit FormFieldController(std::optional<T> initialValue = std::nullopt)
        : m_value(std::move(initialValue))
    {
    }
    FormFieldController(const FormFieldController &) = delete;
    FormFieldController &operator=(const FormFieldController &) = delete;

    const std::optional<T> &value() const { return m_value; }

    void setValue(std::optional<T> value)
    {
        if (value == m_value)
            return;
        m_value = std::move(value);
        // A listener may remove itself (or another) while being told.
        const Listeners snapshot = *m_listeners;
        for (const auto &[id, listener] : snapshot) {
            if (m_listeners->count(id))
                listener();
        }
    }

    [[nodiscard]] Subscription addListener(std::function<void()> listener)
    {
        const int id = m_nextId++;
        m_listeners->emplace(id, std::move(listener));
        return Subscription(m_listeners, id);
    }

private:
    std::optional<T> m_value;
    std::shared_ptr<Listeners> m_listeners = std::make_shared<Listeners>();
    int m_nextId = 1;
};
