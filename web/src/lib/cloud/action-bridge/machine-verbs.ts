// Verbs that act on or look at the machine: each is exactly one native
// command, its arguments renamed and converted from the cloud's keys.
import { flag, number, numberOr, numberOrNull, text, textOrNull, type Args } from './convert';

export interface NativeCall {
  readonly cmd: string;
  readonly args: Record<string, unknown>;
}

export type Actor = string | null;

/** The sentence of an `open_path` without a path; no command is called. */
export const NO_PATH = 'No path provided.';

type Mapping = (args: Args, actor: Actor) => NativeCall;

const bare =
  (cmd: string): Mapping =>
  () => ({ cmd, args: {} });

const to =
  (cmd: string, build: (args: Args, actor: Actor) => Record<string, unknown>): Mapping =>
  (args, actor) => ({ cmd, args: build(args, actor) });

const machineTable: Readonly<Record<string, Mapping>> = {
  youtube_captions: to('local_youtube_captions', (a) => ({ videoId: text(a.video_id) })),
  list_apps: bare('local_list_apps'),
  describe_screen: to('local_describe_screen', (a) => ({
    app: textOrNull(a.app),
    maxElements: numberOrNull(a.max_elements),
    monitor: textOrNull(a.monitor),
  })),
  capture_screen: to('local_capture_screen', (a) => ({ monitor: textOrNull(a.monitor) })),
  start_watch: to('local_watch_start', (a, actor) => ({
    intervalMs: numberOrNull(a.interval_ms),
    monitor: textOrNull(a.monitor),
    actor,
  })),
  stop_watch: bare('local_watch_stop'),
  watch_status: bare('local_watch_status'),
  watch_notes: bare('local_watch_notes'),
  find_on_screen: to('local_find_on_screen', (a) => ({
    query: text(a.query),
    app: textOrNull(a.app),
    monitor: textOrNull(a.monitor),
  })),
  accessibility_status: bare('local_accessibility_status'),
  open_app: to('local_open_app', (a, actor) => ({ app: text(a.app), actor })),
  open_path: to('local_open_path', (a, actor) => ({ path: text(a.path), actor })),
  click_element: to('local_click_element', (a, actor) => ({ app: text(a.app), locator: text(a.locator), actor })),
  type_text: to('local_type_text', (a, actor) => ({ app: text(a.app), text: text(a.text), actor })),
  press_keys: to('local_press_keys', (a, actor) => ({ app: text(a.app), chord: text(a.chord), actor })),
  write_file: to('local_write_file', (a, actor) => ({ path: text(a.path), content: text(a.content), actor })),
  click_at: to('local_click_at', (a, actor) => ({
    monitor: textOrNull(a.monitor),
    nx: number(a.nx),
    ny: number(a.ny),
    double: flag(a.double),
    actor,
  })),
  scroll_at: to('local_scroll_at', (a, actor) => ({
    monitor: textOrNull(a.monitor),
    nx: numberOrNull(a.nx),
    ny: numberOrNull(a.ny),
    dy: numberOr(a.dy, 0),
    dx: numberOrNull(a.dx),
    actor,
  })),
  browser_default: bare('browser_default'),
  connect_app: to('local_connect_app', (a, actor) => ({ app: text(a.app), action: text(a.action), actor })),
};

/**
 * The one native call for a machine verb; undefined when `verb` is not one.
 * Throws NO_PATH for an `open_path` without a path.
 */
export function machineCall(verb: string, args: Args, actor: Actor): NativeCall | undefined {
  if (!Object.hasOwn(machineTable, verb)) return undefined;
  const call = machineTable[verb]!(args, actor);
  if (verb === 'open_path' && call.args.path === '') throw new Error(NO_PATH);
  return call;
}
