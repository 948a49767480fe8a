// What the page hands the widgets from outside their folder: the calendar
// widget, drawn by the Calendar cards and the custom widgets' calendar blocks,
// and the clock their timers run on.
import { createContext, useContext, type ReactNode } from 'react';
import { systemClock, type Clock } from '../../lib/clock';

/** A function component, so it can stand for the custom widgets' calendar block too. */
export type CalendarWidgetPiece = (props: { readonly config: unknown; readonly size: string }) => ReactNode;

export interface WidgetPieces {
  readonly Calendar?: CalendarWidgetPiece;
  readonly clock?: Clock;
}

const PiecesContext = createContext<WidgetPieces>({});

export function WidgetPiecesProvider({
  pieces,
  children,
}: {
  readonly pieces: WidgetPieces;
  readonly children: ReactNode;
}) {
  return <PiecesContext.Provider value={pieces}>{children}</PiecesContext.Provider>;
}

export const useWidgetPieces = (): WidgetPieces => useContext(PiecesContext);

export const useWidgetClock = (): Clock => useContext(PiecesContext).clock ?? systemClock;
