// Which window this page runs in, and the one way its stores reach the main
// window. Each window is its own page with its own stores; the main window's
// are the ones drawn, so a store operation called elsewhere is sent to "main"
// as a shell event and replayed there.
//
// Two seams, both filled by the window machinery of the desktop shell:
// - `setWindowLink` gives the page its window label and a way to emit to
//   "main". Until it is given (and outside the shell) the page counts as main.
// - `registerReplay` is where a store names the function that replays one
//   cross-window event in main; the shell's listener hands each arriving
//   payload to `replayCrossWindow`.

export const MAIN_WINDOW_LABEL = 'main';

export interface WindowLink {
  /** The window's label; null while unknown. */
  label(): string | null;
  /** Sends one shell event to the window labelled "main". */
  emitToMain(event: string, payload: unknown): void;
}

const unknownWindow: WindowLink = { label: () => null, emitToMain: () => {} };

let link: WindowLink = unknownWindow;

/** Installs the page's window link; with none, the page counts as main. */
export function setWindowLink(next: WindowLink | null): void {
  link = next ?? unknownWindow;
}

/** The window labelled "main", or one whose label is not known. */
export function isMainWindow(): boolean {
  const label = link.label();
  return label === null || label === MAIN_WINDOW_LABEL;
}

export function emitToMain(event: string, payload: unknown): void {
  link.emitToMain(event, payload);
}

type Replay = (payload: unknown) => void;

const replays = new Map<string, Replay>();

/** Names the function that replays `event` in the main window; one per event. */
export function registerReplay(event: string, replay: Replay): void {
  replays.set(event, replay);
}

/** Replays one cross-window event that arrived in main; false when nothing replays it. */
export function replayCrossWindow(event: string, payload: unknown): boolean {
  const replay = replays.get(event);
  if (!replay) return false;
  replay(payload);
  return true;
}
