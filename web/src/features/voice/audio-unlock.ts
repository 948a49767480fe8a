// The page may play sound only after the user has touched it: on the first
// press of any kind an audio context is made, resumed and closed, so that the
// agent's voice later plays without being blocked.
const UNLOCK_EVENTS = ['click', 'mousedown', 'keydown', 'touchstart', 'pointerdown'] as const;

type AudioContextType = new () => { state: string; resume(): Promise<void>; close(): Promise<void> };

/** Answers what stops listening (the first press also stops it). */
export function unlockAudioOnFirstPress(
  target: EventTarget = document,
  log: (...line: unknown[]) => void = console.log,
): () => void {
  const stop = () => UNLOCK_EVENTS.forEach((type) => target.removeEventListener(type, unlock, true));
  function unlock(event: Event) {
    stop();
    const Context = (globalThis as { AudioContext?: AudioContextType }).AudioContext;
    if (!Context) return;
    try {
      const context = new Context();
      const resumed = context.state === 'suspended' ? context.resume() : Promise.resolve();
      void resumed
        .then(() => log(`[audio] unlocked via ${event.type}`))
        .catch(() => undefined)
        .finally(() => void context.close().catch(() => undefined));
    } catch {
      // Sound stays as the page allows it.
    }
  }
  UNLOCK_EVENTS.forEach((type) => target.addEventListener(type, unlock, true));
  return stop;
}
