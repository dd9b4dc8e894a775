/*
 * Streams music through OpenAL on kMusicChannelCount channels, each with two decks, so a new tune
 * can fade in on one deck while the old tune fades out on the other. PlayOnChannel flips the
 * channel to its other deck and clears it. LoadDeck then locks the tune's asset block, opens an
 * OggMemStream on it, primes a MusicStreamQueue and attaches a new source. Update, called once per
 * frame, moves each cross-fade on by the frame timer's step and refills every deck that has a
 * source. A deck holds its block, stream and source together, and TearDownDeck releases all three,
 * including on a deck that holds none of them.
 */
#include "sound/sound_openal_mp3.h"

#include <cmath>

#include "core/binary_io_base.h"
#include "core/trace.h"
#include "sound/sound_openal.h"

namespace sound {
namespace {

// Written into word 3 of a channel's current guid when its tune could not be opened. Save writes
// this word out like any other.
constexpr std::uint32_t kFailedTrackMark = 0xFFFFFFFFu;

// Maps 0..255 to 0..1 with no clamping. For example, 128 gives about 0.502.
float VolumeGain(int volume) {
    return static_cast<float>(volume) / 255.0f;
}

// With no source this reports AL_INITIAL. The error from the query is cleared so that no later
// check picks it up.
ALint SourceState(ALuint source) {
    ALint state = AL_INITIAL;
    if (source != 0) {
        alGetSourcei(source, AL_SOURCE_STATE, &state);
        alGetError();
    }
    return state;
}

// This reads and clears the pending AL error. The message names the volume whatever call was being
// checked.
bool CheckSourceCall() {
    const ALenum code = alGetError();
    if (code != AL_NO_ERROR) {
        core::debug::TraceError("Couldn't set source volume at oggtrack (code %i)", static_cast<int>(code));
        return false;
    }
    return true;
}

// The source sits on the listener with no rolloff, so music keeps the same level wherever the
// listener moves.
void PlaceSource(ALuint source) {
    alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
    alSource3f(source, AL_VELOCITY, 0.0f, 0.0f, 0.0f);
    alSource3f(source, AL_DIRECTION, 0.0f, 0.0f, 0.0f);
    alSourcef(source, AL_ROLLOFF_FACTOR, 0.0f);
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
}

} // namespace

CSoundMP3OpenAL::CSoundMP3OpenAL(CSoundOpenAL* owner) : m_owner(owner) {
    core::debug::TracePrint(".\\sound_openal_mp3.cpp", core::debug::kTraceLevelNormal,
                            "sound_openal_mp3 created\n");
}

CSoundMP3OpenAL::~CSoundMP3OpenAL() {
    // Stop with kAllMusicChannels tears down both decks of every channel.
    Stop(kAllMusicChannels);
}

core::ComservId CSoundMP3OpenAL::GetCategoryId() {
    return kSoundCategoryId;
}
core::ComservId CSoundMP3OpenAL::GetInterfaceId() {
    return kMusicId;
}
core::ComservId CSoundMP3OpenAL::GetImplementationId() {
    return kSoundOpenAlId;
}

void CSoundMP3OpenAL::Release() {
    if (m_owner != nullptr) {
        m_owner->ForgetSubComponent(this);
    }
    delete this;
}

void CSoundMP3OpenAL::TearDownDeck(MusicDeck& deck) {
    // Errors pending before the teardown, and errors it raises itself, are both discarded so that
    // none is blamed on a later checked call.
    alGetError();
    // The queue stops the source and takes its buffers back before either goes.
    deck.queue.Clear();
    if (deck.source != 0) {
        alDeleteSources(1, &deck.source);
        deck.source = 0;
    }
    alGetError();
    OggMemStreamClose(deck.stream);
    deck.stream = nullptr;
    // The block is unlocked before it is freed, matching the lock that LoadDeck took.
    if (deck.block != nullptr) {
        core::AssetUnlockBlock(deck.block);
        core::AssetFreeBlock(deck.block);
        deck.block = nullptr;
    }
}

void CSoundMP3OpenAL::SetDeckGain(MusicDeck& deck, float gain) {
    // A deck without a source has nothing to set; setting it anyway would leave an AL error
    // for the next checked call to pick up.
    if (deck.source == 0) {
        return;
    }
    alGetError();
    alSourcef(deck.source, AL_GAIN, gain);
    CheckSourceCall();
}

float CSoundMP3OpenAL::DeckPositionMs(MusicDeck& deck) {
    if (deck.stream == nullptr || deck.source == 0) {
        return 0.0f;
    }
    // A queue that has finished reports the whole length of the tune.
    float position = static_cast<float>(deck.stream->lengthMs);
    if (!deck.queue.Finished()) {
        // Frames divided by the sample rate, in ms. For example, 66150 frames at 44100 Hz gives
        // 1500 ms.
        position = static_cast<float>(static_cast<double>(deck.queue.PositionFrames()) * 1000.0 /
                                      static_cast<double>(deck.stream->rate));
    }
    deck.stream->position[0] = position;
    return position;
}

bool CSoundMP3OpenAL::LoadDeck(MusicChannel& channel, MusicDeck& deck, const core::Guid& guid) {
    deck.block = core::assetLoad(guid, core::kAssetMp3, 0);
    if (deck.block == nullptr) {
        // Only a tune that was there but could not be opened is marked; a missing one stays
        // current, so asking for it again with the loop flag changes nothing.
        core::debug::TraceError("sound_openal_mp3: track %s not found", guid);
        return false;
    }
    // The lock marks the block as held by a deck. GetLength checks this lock before it frees a
    // block.
    core::AssetLockBlock(deck.block);
    bool opened = false;
    try {
        deck.stream = OggMemStreamOpen(deck.block->Data(), static_cast<int>(channel.flags & kMusicLoop) * 2,
                                       deck.block->dataSize);
        if (deck.stream == nullptr) {
            core::debug::TraceError("sound_openal_mp3: couldn't open file (%i)\n", OggLastError());
        } else if (!deck.queue.Prime(deck.stream)) {
            core::debug::TraceError("sound_openal_mp3: couldn't create stream (%i)\n", OggLastError());
        } else {
            opened = true;
        }
    } catch (const OggStreamError& error) {
        core::debug::TraceError("sound_openal_mp3: damaged track %s: %s\n", guid, error.what());
    }
    if (!opened) {
        // Nothing of the failed tune stays with the deck, so no stale block can be freed later.
        channel.current.w[3] = kFailedTrackMark;
        TearDownDeck(deck);
        return false;
    }

    alGetError();
    alGenSources(1, &deck.source);
    if (!CheckSourceCall()) {
        // Not started, so not current either: the next Play of this tune tries again.
        deck.source = 0;
        channel.current.w[3] = kFailedTrackMark;
        TearDownDeck(deck);
        return false;
    }
    // The queue loops the tune by decoding it again from its start; the source never loops.
    alSourcei(deck.source, AL_LOOPING, AL_FALSE);
    PlaceSource(deck.source);
    alSourcef(deck.source, AL_GAIN,
              (channel.flags & kMusicCrossFade) != 0 ? 0.0f : VolumeGain(channel.volume));
    // The source is stopped before the queue attaches its buffers and is started only after that.
    alSourceStop(deck.source);
    deck.queue.Attach(deck.source);
    alSourcePlay(deck.source);
    CheckSourceCall();
    return true;
}

void CSoundMP3OpenAL::PlayOnChannel(int index, const core::Guid& guid, std::uint32_t flags) {
    MusicChannel& channel = m_channels[index];
    if (guid == channel.current) {
        // Asking again with the loop flag for the tune already current does nothing, whatever its
        // deck is doing.
        if ((flags & kMusicLoop) != 0) {
            return;
        }
        MusicDeck& deck = channel.decks[channel.deck];
        if (deck.stream != nullptr && deck.source != 0 && !deck.queue.Finished()) {
            return; // still playing
        }
        // A finished tune asked for without the loop flag is rewound and replayed at the channel's
        // full volume.
        if (deck.source != 0) {
            alGetError();
            deck.queue.Rewind();
            PlaceSource(deck.source);
            alSourcef(deck.source, AL_GAIN, VolumeGain(channel.volume));
            alSourcePlay(deck.source);
            CheckSourceCall();
        }
        return;
    }

    // The old deck stays as it is, so during a cross-fade it keeps playing while it fades.
    channel.deck ^= 1;
    channel.flags = flags;
    if ((flags & kMusicCrossFade) == 0) {
        // Without a cross-fade, Stop tears down both decks, clears current and sets progress back
        // to 1.
        Stop(index);
    } else {
        channel.progress = 0.0f;
    }
    // The deck we load into may still be fading out a tune from before; it goes first.
    TearDownDeck(channel.decks[channel.deck]);
    // current is set before loading, and a null guid leaves the channel silent with a null current
    // tune.
    channel.current = guid;
    if (guid.IsNull()) {
        return;
    }
    LoadDeck(channel, channel.decks[channel.deck], guid);
}

void CSoundMP3OpenAL::Play(int channel, const core::Guid& guid, std::uint32_t flags) {
    // A channel index out of range is ignored.
    if (channel >= 0 && channel < kMusicChannelCount) {
        PlayOnChannel(channel, guid, flags);
    }
}

void CSoundMP3OpenAL::Stop(int channel) {
    for (int i = 0; i < kMusicChannelCount; ++i) {
        if (channel != kAllMusicChannels && channel != i) {
            continue;
        }
        MusicChannel& c = m_channels[i];
        TearDownDeck(c.decks[0]);
        TearDownDeck(c.decks[1]);
        c.progress = 1.0f;
        // A stopped channel plays its tune again when asked for it.
        c.current = core::Guid{};
    }
}

float CSoundMP3OpenAL::GetPosition(int channel) {
    if (channel < 0 || channel >= kMusicChannelCount) {
        return 0.0f;
    }
    // Only the deck that was played last counts for the position.
    MusicDeck& deck = m_channels[channel].decks[m_channels[channel].deck];
    if (deck.stream == nullptr) {
        return 0.0f;
    }
    const float position = DeckPositionMs(deck);
    // A position at or past the end reads as 0, the same as no tune. Any other position is
    // returned in seconds.
    if (position >= static_cast<float>(deck.stream->lengthMs)) {
        return 0.0f;
    }
    return position * 0.001f;
}

void CSoundMP3OpenAL::Pause(int channel) {
    for (int i = 0; i < kMusicChannelCount; ++i) {
        if (channel == kAllMusicChannels || channel == i) {
            for (MusicDeck& deck : m_channels[i].decks) {
                if (deck.source != 0) {
                    alSourcePause(deck.source);
                }
            }
        }
    }
    alGetError();
}

void CSoundMP3OpenAL::Resume(int channel) {
    for (int i = 0; i < kMusicChannelCount; ++i) {
        if (channel == kAllMusicChannels || channel == i) {
            for (MusicDeck& deck : m_channels[i].decks) {
                if (deck.source != 0 && SourceState(deck.source) == AL_PAUSED) {
                    alSourcePlay(deck.source);
                }
            }
        }
    }
    alGetError();
}

void CSoundMP3OpenAL::SetVolume(int channel, int volume) {
    for (int i = 0; i < kMusicChannelCount; ++i) {
        if (channel != kAllMusicChannels && channel != i) {
            continue;
        }
        MusicChannel& c = m_channels[i];
        c.volume = volume;
        // While a fade runs, the gain is left to CrossFade, which reads the new volume on its next
        // step.
        if (c.progress >= 1.0f) {
            SetDeckGain(c.decks[c.deck], VolumeGain(volume));
        }
    }
}

std::uint32_t CSoundMP3OpenAL::GetLength(const core::Guid& guid) {
    // This may return the very block that a deck is playing.
    core::AssetBlock* block = core::assetLoad(guid, core::kAssetMp3, 0);
    if (block == nullptr) {
        return 0;
    }
    std::uint32_t length = 0;
    try {
        if (OggMemStream* stream = OggMemStreamOpen(block->Data(), 0, block->dataSize)) {
            length = stream->lengthMs;
            OggMemStreamClose(stream);
        }
    } catch (const OggStreamError&) {
        length = 0;
    }
    // A deck playing this tune holds the block locked; it stays loaded for the deck.
    if (core::AssetGetLockCountBlock(block) == 0) {
        core::AssetFreeBlock(block);
    }
    return length;
}

void CSoundMP3OpenAL::CrossFade(int index, float step) {
    MusicChannel& channel = m_channels[index];
    if (channel.progress >= 1.0f) {
        return;
    }
    // Example: progress 0.25 with volume 200 gives the old deck trunc(150)/255 and the new deck
    // trunc(50)/255.
    channel.progress += step;
    MusicDeck& fresh = channel.decks[channel.deck];
    MusicDeck& old = channel.decks[channel.deck ^ 1];
    const float volume = static_cast<float>(channel.volume);
    if (channel.progress < 1.0f) {
        SetDeckGain(old, std::trunc((1.0f - channel.progress) * volume) / 255.0f);
        SetDeckGain(fresh, std::trunc(channel.progress * volume) / 255.0f);
        return;
    }
    // Progress is clamped to 1 once it reaches or passes it. The new deck gets full volume and the
    // old deck is torn down.
    channel.progress = 1.0f;
    SetDeckGain(fresh, volume / 255.0f);
    TearDownDeck(old);
}

void CSoundMP3OpenAL::Update() {
    // With no owner or no timer the step is 0, so fades stay where they are.
    core::CUtilTime* timer = m_owner != nullptr ? m_owner->FrameTimer() : nullptr;
    const float step = timer != nullptr ? static_cast<float>(timer->Update()) : 0.0f;
    for (int i = 0; i < kMusicChannelCount; ++i) {
        CrossFade(i, step);
        for (MusicDeck& deck : m_channels[i].decks) {
            if (deck.source != 0) {
                deck.queue.Refill();
            }
        }
    }
}

void CSoundMP3OpenAL::Save(core::stream::BinaryIOBase* out) {
    for (MusicChannel& channel : m_channels) {
        // The current deck's position is saved in whole milliseconds.
        const std::uint32_t position =
            static_cast<std::uint32_t>(DeckPositionMs(channel.decks[channel.deck]));
        // Seven words per channel: four guid words, flags, volume and position.
        const std::uint32_t words[7] = {channel.current.w[0],
                                        channel.current.w[1],
                                        channel.current.w[2],
                                        channel.current.w[3],
                                        channel.flags,
                                        static_cast<std::uint32_t>(channel.volume),
                                        position};
        out->Write(words, sizeof words);
    }
}

void CSoundMP3OpenAL::Load(core::stream::BinaryIOBase* in) {
    for (int i = 0; i < kMusicChannelCount; ++i) {
        std::uint32_t words[7] = {};
        if (in->Read(words, sizeof words) != sizeof words) {
            in->SetError("EOF read");
            return;
        }
        core::Guid guid;
        for (int w = 0; w < 4; ++w) {
            guid.w[w] = words[w];
        }
        // The volume is set before PlayOnChannel, so a tune loaded without a cross-fade starts at
        // the saved volume. Only the low 8 bits are kept.
        m_channels[i].volume = static_cast<int>(words[5] & 0xFF);
        PlayOnChannel(i, guid, words[4]);
        // This sets the gain now when no fade runs, and otherwise leaves it to the fade.
        SetVolume(i, static_cast<int>(words[5] & 0xFF));
    }
}

} // namespace sound
