// How a node is named in the drawer and the hover card.
import { ageWords } from '../../../lib/memory/globe/orbit';
import { categoryOf, memoryCategories, typeName, type GraphNode } from '../../../lib/memory/model';

const categoryFor = (type: string) => memoryCategories.find((c) => c.id === categoryOf(type));

export const categoryColor = (type: string) => categoryFor(type)?.color ?? '#c9d2e3';

/** "{category} · {type name}". */
export const sourceLine = (type: string) => `${categoryFor(type)?.label ?? typeName(type)} · ${typeName(type)}`;

/** The source line, and " · {age}" when the node's creation time is known. */
export function hoverLine(node: GraphNode, now: number): string {
  const created = node.created_at === null ? Number.NaN : Date.parse(node.created_at);
  return Number.isFinite(created) ? `${sourceLine(node.type)} · ${ageWords(created, now)}` : sourceLine(node.type);
}
