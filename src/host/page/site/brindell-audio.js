// The page's sound device, on the browser's audio thread: it plays the
// samples the page's program makes (48 kHz, mono), in the order they come,
// and silence when it has none, as a window's device plays its queue. It
// tells the page now and then how many it has played, so the program knows
// how much it still holds; and as it starts on samples after a silence, and
// as it runs out, at once.
'use strict';

// A report every this many render quanta (128 samples each, 85 ms in all)
// while it plays: enough for the page to feed it in time when its timers
// come seldom (a tab out of sight), since it holds 200 to 300 ms.
const REPORT_QUANTA = 32;
// At most a second held: samples sent to a device that never gets to play
// them are let go, the oldest first, as if played.
const MOST_HELD = 48000;

class BrindellSpeaker extends AudioWorkletProcessor {
  constructor() {
    super();
    this.chunks = [];  // Float32Arrays, the first one played from `from` on
    this.from = 0;
    this.held = 0;
    this.played = 0;
    this.epoch = 0;
    this.quanta = 0;
    this.sounding = false;
    this.record = null;  // what it played, while a test asks for it
    this.port.onmessage = ({ data }) => {
      if (data.samples) {
        this.chunks.push(data.samples);
        this.held += data.samples.length;
        while (this.held > MOST_HELD) this.drop(Math.min(this.held - MOST_HELD, this.chunks[0].length - this.from));
      } else if (data.clear) {
        // The program stopped (an undo, another tree): what it had made goes.
        Object.assign(this, { chunks: [], from: 0, held: 0, played: 0, epoch: data.epoch, sounding: false });
      } else if (data.record) {
        this.record = [];
      } else if (data.take) {
        const all = new Float32Array((this.record || []).reduce((n, c) => n + c.length, 0));
        let at = 0;
        for (const c of this.record || []) { all.set(c, at); at += c.length; }
        this.record = null;
        this.port.postMessage({ recorded: all }, [all.buffer]);
      }
    };
  }

  drop(n) {
    this.from += n;
    this.held -= n;
    this.played += n;
    if (this.from === this.chunks[0].length) {
      this.chunks.shift();
      this.from = 0;
    }
  }

  process(inputs, outputs) {
    const out = outputs[0][0];
    let done = 0;
    while (done < out.length && this.held > 0) {
      const chunk = this.chunks[0];
      const n = Math.min(out.length - done, chunk.length - this.from);
      out.set(chunk.subarray(this.from, this.from + n), done);
      done += n;
      this.drop(n);
    }
    out.fill(0, done);
    if (this.record) this.record.push(out.slice());
    const sounding = this.held > 0;
    const began = done > 0 && !this.sounding;
    this.quanta = done > 0 ? this.quanta + 1 : 0;
    if (began || sounding !== this.sounding || (sounding && this.quanta % REPORT_QUANTA === 0)) {
      // True once this quantum has played: at the frame after it.
      this.port.postMessage({ epoch: this.epoch, played: this.played, frame: currentFrame + out.length });
    }
    this.sounding = sounding;
    return true;
  }
}

registerProcessor('brindell-speaker', BrindellSpeaker);
