// What the page hands the widgets from outside their folder: the calendar
// widget, drawn by the Calendar cards and the custom widgets' calendar blocks.
import { createContext, useContext, type ComponentType, type ReactNode } from 'react';

export type CalendarWidgetPiece = ComponentType<{ readonly config: unknown; readonly size: string }>;

export interface WidgetPieces {
  readonly Calendar?: CalendarWidgetPiece;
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
