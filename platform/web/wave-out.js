// wave-out.js -- the page's sound device on the browser's audio thread: plays the game's written
// buffers in the order they came, at the context's own rate (resampled when the browser would not
// run at the stream's), and hands each buffer back the moment its last sample is rendered; the page
// reports it done once that sample has been heard.
//
// The page's thread posts each written buffer here as an Int16Array it gives up; it comes back in
// the done message and is filled again, so the same few buffers go round. Until the next one
// arrives the output is silence, never a repeat.
class WaveOutProcessor extends AudioWorkletProcessor {
  constructor(AOptions) {
    super();
    this.step = AOptions.processorOptions.rate / sampleRate;  // stream samples per output frame
    this.blocks = [];  // {epoch, samples}, oldest first
    this.at = 0;       // position in the oldest block, in stream samples
    this.loud = 0;     // when set, the first output frame at least this loud is reported (tools)
    this.port.onmessage = (AEvent) => this.receive(AEvent.data);
  }

  receive(AMessage) {
    if (AMessage.samples) {
      this.blocks.push(AMessage);
    } else if (AMessage.reset) {
      // A reset hands everything back unplayed; the page reports those buffers done itself.
      for (const block of this.blocks) this.port.postMessage({returned: block.samples}, [block.samples.buffer]);
      this.blocks = [];
      this.at = 0;
    } else if (AMessage.watch) {
      this.loud = AMessage.watch;
    }
  }

  process(AInputs, AOutputs) {
    const out = AOutputs[0][0];
    for (let i = 0; i < out.length; ++i) {
      const block = this.blocks[0];
      if (!block) {
        out.fill(0, i);
        this.at = 0;
        break;
      }
      const samples = block.samples;
      const k = Math.floor(this.at);
      const next = k + 1 < samples.length ? samples[k + 1] : this.blocks[1] ? this.blocks[1].samples[0] : samples[k];
      const value = samples[k] + (next - samples[k]) * (this.at - k);  // exactly samples[k] at the stream's rate
      out[i] = value / 32768;
      if (this.loud && Math.abs(value) >= this.loud) {
        this.port.postMessage({loud: currentFrame + i});
        this.loud = 0;
      }
      this.at += this.step;
      while (this.blocks.length && this.at >= this.blocks[0].samples.length) {
        const done = this.blocks.shift();
        this.at -= done.samples.length;
        // The frame after its last sample, and the stream samples still queued behind it.
        let ahead = -this.at;
        for (const block of this.blocks) ahead += block.samples.length;
        this.port.postMessage({done: done.epoch, samples: done.samples, end: currentFrame + i + 1, ahead},
                              [done.samples.buffer]);
      }
    }
    return true;
  }
}

registerProcessor('gobrun-wave-out', WaveOutProcessor);
