// SPDX-License-Identifier: GPL-3.0-or-later
// The radio's side of the programming protocol on the master of a pseudo-terminal, paced
// like a 9600 bit/s line, with the faults its options ask for.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "options.h"

namespace sim {

class Radio {
  public:
    Radio(int master, int slave, Options& options);

    // After --hang-up-before-end or --hang-up-at-end has done its work the pseudo-terminal
    // is gone.
    bool HungUp() const { return m_master < 0; }

    bool Load(const std::string& path);

    // Runs until killed, or with --once until the first session has ended.
    int Run();

  private:
    void Log(const char* format, ...) __attribute__((format(printf, 2, 3)));

    void Send(const uint8_t* bytes, int count);
    void Send(std::initializer_list<uint8_t> bytes);

    // Writes every byte whose time has come; false on a broken master.
    bool Flush(Clock::time_point now);

    bool Silent() const;

    void Feed(uint8_t b);

    void Wake();

    void AnswerIdent();

    void AnswerRead();

    void AnswerWrite();

    // Stops taking bytes and fills the line towards us, so that nothing the PC sends after
    // the acknowledge gets through, whenever it comes.
    void StallLine();

    // Hangs up once the PC has taken the acknowledge (a hang-up throws away what is still
    // queued for it): seen taken, or nothing queued a while after it was sent.
    bool HangUpOnceAckTaken(Clock::time_point now);

    // The cable came off while the end command was on its way: the radio keeps nothing of
    // the session (no --save) and the master goes at once, so the PC's side of the line hangs
    // up right after its end command went into the driver. The log line does not start with
    // "end": the session did not end.
    void LoseEndAndHangUp();

    void EndSession();

    bool Save(const std::string& path);

    int m_master;
    int m_slave;
    Options& m_options;
    std::FILE* m_log = nullptr;
    Clock::time_point m_start{};
    std::array<uint8_t, kHeaderSize + kImageSize> m_file{};
    std::array<uint8_t, kRadioBytes> m_memory{};
    std::deque<std::pair<uint8_t, Clock::time_point>> m_rx, m_tx;
    Clock::time_point m_rxLineFree{}, m_txLineFree{};
    bool m_txBlocked = false;
    bool m_awake = false;
    bool m_done = false;
    int m_match = 0;
    std::vector<uint8_t> m_frame;
    int m_frameLength = 0;
    long m_blocksAnswered = 0;
    long m_sessionWrites = 0;  // blocks stored since the last wake-up
    long m_answers = 0;
    bool m_stalled = false;
    bool m_hangUpDue = false;
    bool m_ackSeenQueued = false;
    Clock::time_point m_ackSentAt{};
};

}  // namespace sim
