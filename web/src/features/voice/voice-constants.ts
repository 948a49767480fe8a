// The voice session's timings and limits, in one place.

export const SWAP_DEBOUNCE_MS = 200;
export const SWAP_ACK_WAIT_MS = 4000;
export const SWAP_COMPLETE_WAIT_MS = 60_000;
export const RECONNECT_BASE_MS = 1500;
export const RECONNECT_CAP_MS = 20_000;
export const RECONNECT_MAX_ATTEMPTS = 5;
/** Above this many attempts the cached token and the room suffix are dropped. */
export const NEW_ROOM_AFTER_ATTEMPTS = 2;
export const ATTEMPTS_RESET_AFTER_MS = 5000;
export const IDLE_SLEEP_MS = 60_000;
export const TOKEN_CACHE_MS = 120_000;
export const TOAST_THROTTLE_MS = 3000;
export const TOOL_FLAG_CLEAR_MS = 30_000;
export const LISTENING_AFTER_WAKE_MS = 2000;
export const HUSH_MS = 2500;
export const HUSH_STEP_MS = 500;
export const HUSH_MAX_MS = 8000;
export const FLUSH_WINDOW_MS = 2000;
export const MIC_OFF_AFTER_SLEEP_MS = 300;
export const WAKE_DELAY_MS = 500;

/** The wait before reconnect attempt `n` (1-based). */
export function reconnectDelay(attempt: number): number {
  return Math.min(RECONNECT_BASE_MS * 2 ** (attempt - 1), RECONNECT_CAP_MS);
}
