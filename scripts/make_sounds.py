#!/usr/bin/env python3
"""Writes the program's "tada" wave (resources/sounds/tada.wav): a rising arpeggio and a chord,
made from sine tones for the project. Run from the repository's root."""
import math
import struct
import wave

RATE = 22050


def tone(frequencies, seconds, decay):
    frames = int(RATE * seconds)
    samples = []
    for n in range(frames):
        t = n / RATE
        attack = min(1.0, t / 0.01)
        envelope = attack * math.exp(-decay * t)
        value = sum(math.sin(2 * math.pi * f * t) for f in frequencies) / len(frequencies)
        samples.append(value * envelope)
    return samples


def main():
    c5, e5, g5, c6 = 523.25, 659.25, 783.99, 1046.50
    samples = tone([c5], 0.11, 6) + tone([e5], 0.11, 6) + tone([g5], 0.11, 6) + tone([c5, e5, g5, c6], 0.9, 3.5)
    with wave.open("resources/sounds/tada.wav", "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(b"".join(struct.pack("<h", int(s * 0.6 * 32767)) for s in samples))


if __name__ == "__main__":
    main()
