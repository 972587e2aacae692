// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "CanberraBeeper.h"

#include <QApplication>
#include <QDir>
#include <QMetaObject>

#include <canberra.h>

#include <array>
#include <utility>

namespace zask {

namespace {

// Beeps piling up faster than they can be played are merged; a few in a row
// still say "more than once".
constexpr int MaximumPending = 3;

// The freedesktop sound theme's name for the window system's alert.
constexpr const char *DesktopAlert = "bell-window-system";
// The name the program's own sound is known by to the sound server's sample
// cache, which all its clients share: its own, so the desktop's alert is
// never replaced there by ours.
constexpr const char *OwnAlert = ZASK_APPLICATION_ID "-false-start";

void ringWindowSystemBell()
{
    // QApplication::beep() talks to the window system and so belongs on the
    // main thread; it is only asked for from here.
    if (QCoreApplication *application = QCoreApplication::instance())
        QMetaObject::invokeMethod(
            application, [] { QApplication::beep(); }, Qt::QueuedConnection);
}

void onPlayFinished(ca_context *, uint32_t, int error, void *)
{
    if (error != CA_SUCCESS && error != CA_ERROR_CANCELED && error != CA_ERROR_DESTROYED)
        ringWindowSystemBell();
}

ca_context *openSoundContext()
{
    ca_context *context = nullptr;
    if (ca_context_create(&context) != CA_SUCCESS)
        return nullptr;
    ca_context_change_props(context, CA_PROP_APPLICATION_NAME, "Zask", CA_PROP_APPLICATION_ID,
                            ZASK_APPLICATION_ID, nullptr);
    if (ca_context_open(context) != CA_SUCCESS) {
        ca_context_destroy(context);
        return nullptr;
    }
    return context;
}

// The alert sounds in the order they are wanted, and which of them this
// desktop has. Used on the player's thread only.
class AlertSounds
{
public:
    explicit AlertSounds(const std::string &ownFile)
        : m_sounds{{{DesktopAlert, std::string(), false}, {OwnAlert, ownFile, true}}}
    {
    }
    ~AlertSounds()
    {
        if (m_context)
            ca_context_destroy(m_context);
    }
    AlertSounds(const AlertSounds &) = delete;
    AlertSounds &operator=(const AlertSounds &) = delete;

    // Loads the first sound there is into the sound server's cache, which is
    // what makes a beep quick: the server then plays it from its memory.
    // Drivers without a cache leave the choice to play().
    void warmUp()
    {
        if (m_warm || !open())
            return;
        m_warm = true;
        for (std::size_t i = 0; i < m_sounds.size(); ++i) {
            if (!m_sounds[i].isThere())
                continue;
            const int result = withProperties(m_sounds[i], [this](ca_proplist *properties) {
                return ca_context_cache_full(m_context, properties);
            });
            if (result == CA_SUCCESS) {
                m_first = i;
                return;
            }
            if (result != CA_ERROR_NOTFOUND)
                return;
        }
    }

    // The sound found by the warm-up, else the first one there is; false
    // when none could be played.
    bool play()
    {
        if (!open())
            return false;
        for (std::size_t n = 0; n < m_sounds.size(); ++n) {
            const Sound &sound = m_sounds[(m_first + n) % m_sounds.size()];
            if (!sound.isThere())
                continue;
            const int result = withProperties(sound, [this](ca_proplist *properties) {
                return ca_context_play_full(m_context, 0, properties, onPlayFinished, nullptr);
            });
            if (result == CA_SUCCESS)
                return true;
            if (result != CA_ERROR_NOTFOUND)
                return false;
        }
        return false;
    }

private:
    struct Sound
    {
        const char *eventId;
        // The file of a sound that is not the theme's; the program's own
        // sound is missing where its file is not known.
        std::string file;
        bool needsFile;

        bool isThere() const { return !needsFile || !file.empty(); }
    };

    bool open()
    {
        if (!m_context && !m_openFailed) {
            m_context = openSoundContext();
            m_openFailed = !m_context;
        }
        return m_context;
    }

    template <typename Call> static int withProperties(const Sound &sound, Call call)
    {
        ca_proplist *properties = nullptr;
        if (ca_proplist_create(&properties) != CA_SUCCESS)
            return CA_ERROR_OOM;
        ca_proplist_sets(properties, CA_PROP_EVENT_ID, sound.eventId);
        if (!sound.file.empty())
            ca_proplist_sets(properties, CA_PROP_MEDIA_FILENAME, sound.file.c_str());
        ca_proplist_sets(properties, CA_PROP_EVENT_DESCRIPTION, "False start");
        ca_proplist_sets(properties, CA_PROP_CANBERRA_CACHE_CONTROL, "permanent");
        const int result = call(properties);
        ca_proplist_destroy(properties);
        return result;
    }

    std::array<Sound, 2> m_sounds;
    std::size_t m_first = 0;
    ca_context *m_context = nullptr;
    bool m_openFailed = false;
    bool m_warm = false;
};

} // namespace

CanberraBeeper::CanberraBeeper() : CanberraBeeper(ownSoundFileBesideProgram()) {}

CanberraBeeper::CanberraBeeper(std::string ownSoundFile)
    : m_ownSoundFile(std::move(ownSoundFile)), m_player([this] { playRequests(); })
{
}

CanberraBeeper::~CanberraBeeper()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    m_player.join();
}

void CanberraBeeper::beep()
{
    {
        std::lock_guard lock(m_mutex);
        if (m_pending < MaximumPending)
            ++m_pending;
    }
    m_wake.notify_one();
}

void CanberraBeeper::warmUp()
{
    {
        std::lock_guard lock(m_mutex);
        m_warmUpAsked = true;
    }
    m_wake.notify_one();
}

std::string CanberraBeeper::ownSoundFileBesideProgram()
{
    if (!QCoreApplication::instance())
        return std::string();
    const QDir sounds(QDir(QCoreApplication::applicationDirPath())
                          .filePath(QStringLiteral(ZASK_SOUNDS_FROM_PROGRAM)));
    return QDir::cleanPath(sounds.filePath(QStringLiteral("false-start.wav")))
        .toLocal8Bit()
        .toStdString();
}

void CanberraBeeper::playRequests()
{
    AlertSounds sounds(m_ownSoundFile);
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stopping || m_pending > 0 || m_warmUpAsked; });
        if (m_stopping)
            break;
        if (m_warmUpAsked) {
            m_warmUpAsked = false;
            lock.unlock();
            sounds.warmUp();
            lock.lock();
            continue;
        }
        --m_pending;
        lock.unlock();
        sounds.warmUp();
        if (!sounds.play())
            ringWindowSystemBell();
        lock.lock();
    }
}

} // namespace zask
