// The world tour's five stops, and where its spotlight and card go for an
// anchor on the page.

export type Placement = 'left' | 'right' | 'above' | 'below' | 'center';

export interface TourStop {
  readonly key: string;
  /** Which of the world's places the stop focuses. */
  readonly place: 'olvy' | 'brain';
  readonly section: string;
  readonly title: string;
  readonly body: string;
  readonly anchor: string | null;
  readonly placement: Placement;
}

export const TOUR_STOPS: readonly TourStop[] = [
  {
    key: 'chat',
    place: 'olvy',
    section: 'World view',
    title: 'Chat panel',
    body: 'This is where you mainly interact with Olvy. You can see everything she does live as it happens.',
    anchor: 'cinematic-chatPanel',
    placement: 'left',
  },
  {
    key: 'configure',
    place: 'olvy',
    section: 'World view',
    title: 'Configure panel',
    body: 'This is where you change how Olvy looks, feels, and acts.',
    anchor: 'olvy-controls',
    placement: 'above',
  },
  {
    key: 'voice',
    place: 'olvy',
    section: 'World view',
    title: 'Voice mode',
    body: 'Hit the space bar at any point to talk instead of typing.',
    anchor: 'voice-pill',
    placement: 'below',
  },
  {
    key: 'brain',
    place: 'brain',
    section: 'Brain',
    title: 'The brain itself',
    body: 'The brain contains everything you and Olvy work on together. Documents, memories, and previous conversations are all stored here. You can also upload your own files to give Olvy relevant context.',
    anchor: null,
    placement: 'center',
  },
  {
    key: 'brainHud',
    place: 'brain',
    section: 'Brain',
    title: 'The brain HUD',
    body: 'Here you can search for anything the Brain contains.',
    anchor: 'brain-hud',
    placement: 'right',
  },
];

export interface Rect {
  readonly left: number;
  readonly top: number;
  readonly width: number;
  readonly height: number;
}

export interface Size {
  readonly width: number;
  readonly height: number;
}

export const TOUR_CARD_WIDTH = 360;
export const TOUR_CARD_DEFAULT_HEIGHT = 180;
const MARGIN = 16;
const GAP = 18;
const SPOTLIGHT_GROW = 10;
const MAX_GLIDE_MS = 64;

/** The first element marked with the anchor that takes up room on the page; null for none. */
export function readAnchor(anchor: string | null, root: ParentNode = document): Rect | null {
  if (anchor === null) return null;
  for (const element of root.querySelectorAll(`[data-walkthrough-id="${anchor}"]`)) {
    const { left, top, width, height } = element.getBoundingClientRect();
    if (width > 0 && height > 0) return { left, top, width, height };
  }
  return null;
}

export function spotlightRect(anchor: Rect): Rect {
  return {
    left: anchor.left - SPOTLIGHT_GROW,
    top: anchor.top - SPOTLIGHT_GROW,
    width: anchor.width + 2 * SPOTLIGHT_GROW,
    height: anchor.height + 2 * SPOTLIGHT_GROW,
  };
}

/** How far the spotlight moves toward its target in one frame: the same glide whatever the frame rate. */
export function glideFactor(elapsedMs: number): number {
  const seconds = Math.min(Math.max(elapsedMs, 0), MAX_GLIDE_MS) / 1000;
  return 1 - 0.0025 ** seconds;
}

export function glideRect(from: Rect, to: Rect, elapsedMs: number, reducedMotion: boolean): Rect {
  if (reducedMotion) return to;
  const k = glideFactor(elapsedMs);
  const step = (a: number, b: number) => a + (b - a) * k;
  return {
    left: step(from.left, to.left),
    top: step(from.top, to.top),
    width: step(from.width, to.width),
    height: step(from.height, to.height),
  };
}

const clamp = (value: number, low: number, high: number) => Math.max(low, Math.min(value, high));

/** The card's top left corner: on the stop's side of the anchor when it fits, else the other side; inside the margins. */
export function tourCardPosition(anchor: Rect | null, placement: Placement, card: Size, view: Size) {
  let left: number;
  let top: number;
  if (anchor === null || placement === 'center') {
    left = (view.width - card.width) / 2;
    top = view.height * 0.58 - card.height / 2;
  } else if (placement === 'left' || placement === 'right') {
    const onLeft = anchor.left - GAP - card.width;
    const onRight = anchor.left + anchor.width + GAP;
    const leftFits = onLeft >= MARGIN;
    const rightFits = onRight + card.width <= view.width - MARGIN;
    left = placement === 'left' ? (leftFits ? onLeft : onRight) : rightFits ? onRight : onLeft;
    top = anchor.top + anchor.height / 2 - card.height / 2;
  } else {
    const overTop = anchor.top - GAP - card.height;
    const underTop = anchor.top + anchor.height + GAP;
    const aboveFits = overTop >= MARGIN;
    const belowFits = underTop + card.height <= view.height - MARGIN;
    top = placement === 'above' ? (aboveFits ? overTop : underTop) : belowFits ? underTop : overTop;
    left = anchor.left + anchor.width / 2 - card.width / 2;
  }
  return {
    left: clamp(left, MARGIN, Math.max(MARGIN, view.width - MARGIN - card.width)),
    top: clamp(top, MARGIN, Math.max(MARGIN, view.height - MARGIN - card.height)),
  };
}
