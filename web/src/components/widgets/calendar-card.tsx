// The calendar widget handed in by the page, given the card's config and size.
import type { WidgetViewProps } from './registry';
import { useWidgetPieces } from './widget-pieces';

export function CalendarCardWidget({ config, size }: WidgetViewProps) {
  const { Calendar } = useWidgetPieces();
  return Calendar ? <Calendar config={config} size={size} /> : null;
}
