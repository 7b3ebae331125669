// The sound's device side: the program makes the samples (the notes are a
// replay's own samples) and sends them to the device, an AudioWorklet
// playing them on the browser's audio thread (brindell-audio.js); the
// page's own thread only passes them on. The context outlives the
// program's restarts (an undo, another tree), so the sound the browser let
// start goes on.
export class Sound {
  // `heap()`: the program's memory as doubles and as floats; `wake()`
  // ends the program's sleep (null while it does not sleep).
  constructor({ heap, wake }) {
    Object.assign(this, { heap, wake });
    this.audio = null;
    this.speaker = null;  // the worklet's node, once its module is loaded
    this.speakerLoading = null;
    this.epoch = 0;  // counted up as the program's sound stops: older reports are stale
    this.allowed = false;  // a key or a tap has asked for it (or the browser never held it back)
    // Where the program reads what the device has played: played, and the
    // moment (the page's clock) when that was so; whether it plays (0 not
    // let start, so nothing is sent; 1 it holds what is sent; 2 it plays);
    // and when the program is next to send more. See web_start_audio.
    this.report = 0;
    // Suspended while the program has nothing to sound, so the page has no
    // audio work to wake for.
    this.resting = false;
    this.videoSound = null;  // the device's sound for a video being saved
    this.recording = false;
    this.recorded = null;
  }

  context() {
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!this.audio && Context && typeof AudioWorkletNode === 'function') {
      try {
        // 20 ms buffers rather than the browser's 10: half the wakes of its
        // audio threads, for a key's click 10 ms later. The program's
        // samples are made at 48 kHz, as a replay writes them; the browser
        // converts them if its device runs at another rate.
        this.audio = new Context({ latencyHint: 0.02, sampleRate: 48000 });
      } catch (e) {
        return null;
      }
      const audio = this.audio;
      audio.addEventListener('statechange', () => this.tellState());
      this.tellState();
      this.speakerLoading = audio.audioWorklet.addModule('brindell-audio.js').then(() => {
        this.speaker = new AudioWorkletNode(audio, 'brindell-speaker', { numberOfInputs: 0, outputChannelCount: [1] });
        this.speaker.port.onmessage = (event) => this.fromSpeaker(event);
        this.speaker.connect(audio.destination);
        if (this.recording) this.speaker.port.postMessage({ record: true });
        this.tellState();
      }).catch(() => { /* no sound: the music goes on by the clock, unheard */ });
    }
    return this.audio;
  }

  word(i) { return (this.report >> 3) + i; }
  tellState() {
    // A browser that does not hold sound back runs the context from the start.
    if (this.audio.state === 'running') this.allowed = true;
    if (!this.report) return;
    this.heap().f64[this.word(2)] = !this.speaker || !this.allowed ? 0 : this.audio.state === 'running' ? 2 : 1;
  }
  fromSpeaker({ data }) {
    if (data.recorded) {
      this.recorded?.(data.recorded);
      this.recorded = null;
      return;
    }
    if (data.epoch !== this.epoch || !this.report) return;
    const f64 = this.heap().f64;
    f64[this.word(0)] = data.played;
    f64[this.word(1)] = performance.now() - (this.audio.currentTime - data.frame / this.audio.sampleRate) * 1000;
    // A device that plays calls for the program when it is due to send
    // more, as a window's device does: in a tab out of sight, the page's
    // timers come seldom.
    const wake = this.wake();
    if (wake && performance.now() >= f64[this.word(3)]) wake();
  }

  // Inside a key's or a tap's own handler, which is what lets a browser
  // start the sound: the first one starts the context whatever the program
  // is doing, and it rests again if the program has nothing to sound.
  start() {
    const audio = this.context();
    if (!audio || audio.state === 'running') return;
    if (!this.allowed) {
      this.allowed = true;
      this.tellState();
      audio.resume().then(() => { if (this.resting && !this.videoSound) audio.suspend(); }).catch(() => {});
    } else if (!this.resting || this.videoSound) {
      audio.resume().catch(() => {});
    }
  }

  // The device the program sends its samples to; report is where it
  // reads what the device has played (four doubles, see report).
  startAudio(report) {
    if (!this.context()) return 0;
    this.report = report;
    this.heap().f64.fill(0, this.word(0), this.word(4));
    this.tellState();
    return this.audio.sampleRate;
  }
  // n samples at ptr, sent only to a device let start (see report).
  sendAudio(ptr, n) {
    if (!this.speaker) return;
    const samples = this.heap().f32.slice(ptr >> 2, (ptr >> 2) + n);
    this.speaker.port.postMessage({ samples }, [samples.buffer]);
  }
  restAudio(rest) {
    this.resting = rest;
    if (!this.audio || !this.allowed) return;
    if (!rest) this.start();
    else if (!this.videoSound) this.audio.suspend().catch(() => {});
  }
  stopAudio() {
    this.epoch += 1;
    this.speaker?.port.postMessage({ clear: true, epoch: this.epoch });
    this.report = 0;
  }

  // The device's sound for a video, as a track of its stream (null when
  // there is no device); it goes on while the video is made, resting or
  // not, so the video's sound runs on.
  videoTrack() {
    if (!this.speaker) return null;
    this.videoSound = this.audio.createMediaStreamDestination();
    this.speaker.connect(this.videoSound);
    this.audio.resume().catch(() => {});
    return this.videoSound.stream.getAudioTracks()[0];
  }
  videoDone() {
    if (!this.videoSound) return;
    this.speaker.disconnect(this.videoSound);
    this.videoSound = null;
    if (this.resting && this.allowed) this.audio.suspend().catch(() => {});
  }

  // For a test: what the device plays from now on, every sample of it
  // (its silences too), until take.
  record() {
    this.recording = true;
    this.speaker?.port.postMessage({ record: true });
  }
  async take() {
    await this.speakerLoading;
    return new Promise((done) => {
      this.recorded = done;
      this.speaker.port.postMessage({ take: true });
    });
  }
}
