// The guided tour's stops, read from the page each time the tour starts: every
// element marked with `data-walkthrough-id`, in document order, that is shown.
// Its copy comes from the table below, or from the element's own tooltip.

export interface TourCopy {
  readonly title: string;
  readonly body: string;
}

export interface TourStep {
  readonly id: string;
  readonly copy: TourCopy;
  /** The shell switches to this view before the stop is shown. */
  readonly navigate: boolean;
}

const FIXED_COPY: Readonly<Record<string, TourCopy & { navigate: boolean }>> = {
  world: {
    title: 'Your World',
    body: "This is home base — a living 3D view of your companions. Click any orb to talk to that companion, or just talk to Olvy and she'll pull in the right teammate.",
    navigate: true,
  },
  conversation: {
    title: 'The Conversation',
    body: "This is where you and your companions talk — it's always here, docked on the right. Collapse it any time; the conversation keeps going behind the handle.",
    navigate: false,
  },
  profile: {
    title: 'You',
    body: 'Settings, help, and this tour all live under your profile — account, billing, voice, and world preferences included.',
    navigate: false,
  },
};

export const FINALE_COPY: TourCopy = {
  title: "You're all set",
  body: "That's the tour. Anytime you're unsure where something lives, just ask Olvy — she knows the whole platform. You can replay this walkthrough from Help & tour under your profile.",
};

export const NO_STOPS_COPY: TourCopy = {
  title: 'Nothing to tour right now',
  body: "This screen doesn't have tour stops. Head back to your world and take the tour from Help & tour under your profile — or just ask Olvy where anything lives.",
};

export const TOUR_ANCHOR_SELECTOR = '[data-walkthrough-id]';

export function anchorOf(id: string, root: ParentNode = document): HTMLElement | null {
  for (const element of root.querySelectorAll<HTMLElement>(TOUR_ANCHOR_SELECTOR)) {
    if (element.getAttribute('data-walkthrough-id') === id && element.getClientRects().length > 0) return element;
  }
  return null;
}

/** The stops on the page now; `viewIds` are the shell's views, the only other ids a stop navigates to. */
export function buildTourSteps(viewIds: ReadonlySet<string>, root: ParentNode = document): TourStep[] {
  const seen = new Set<string>();
  const steps: TourStep[] = [];
  for (const element of root.querySelectorAll<HTMLElement>(TOUR_ANCHOR_SELECTOR)) {
    const id = element.getAttribute('data-walkthrough-id') ?? '';
    if (id === '' || id.startsWith('cinematic-') || seen.has(id)) continue;
    // A hidden element has no layout boxes; it is not a stop (and its id stays free for a shown one).
    if (element.getClientRects().length === 0) continue;
    seen.add(id);
    const fixed = FIXED_COPY[id];
    steps.push(
      fixed
        ? { id, copy: { title: fixed.title, body: fixed.body }, navigate: fixed.navigate }
        : {
            id,
            copy: {
              title: id.charAt(0).toUpperCase() + id.slice(1),
              body: element.getAttribute('data-walkthrough-tooltip') ?? '',
            },
            navigate: viewIds.has(id),
          },
    );
  }
  return steps;
}

export interface Box {
  readonly left: number;
  readonly top: number;
  readonly width: number;
  readonly height: number;
}

export const SPOTLIGHT_PAD = 8;
export const TOUR_CARD_WIDTH = 320;
const CARD_GAP = 16;
const CARD_ROOM_BELOW = 260;

/** The element's box grown by the spotlight's pad; null without a box worth lighting. */
export function spotlightBox(element: Element | null): Box | null {
  if (!element || element.getClientRects().length === 0) return null;
  const rect = element.getBoundingClientRect();
  if (rect.width === 0 || rect.height === 0) return null;
  return {
    left: rect.left - SPOTLIGHT_PAD,
    top: rect.top - SPOTLIGHT_PAD,
    width: rect.width + 2 * SPOTLIGHT_PAD,
    height: rect.height + 2 * SPOTLIGHT_PAD,
  };
}

/** Where the card sits beside the lit box; null: centred. */
export function cardPlacement(
  box: Box | null,
  viewport: { width: number; height: number },
): { left: number; top: number } | null {
  if (!box) return null;
  return {
    left: Math.min(box.left + box.width + CARD_GAP, viewport.width - TOUR_CARD_WIDTH - CARD_GAP),
    top: Math.min(Math.max(CARD_GAP, box.top - SPOTLIGHT_PAD), viewport.height - CARD_ROOM_BELOW),
  };
}
