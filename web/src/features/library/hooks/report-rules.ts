// How a work report is summarised in its row and its record.
import { companionName, formatDateTime, formatRelative } from './formats';
import { listOf, type CloudRecord } from './records';

export const tasksOf = (report: CloudRecord) => listOf(report.tasks);

/** The distinct companions of the report's tasks, in task order; "Olvy" without tasks. */
export function reportCompanions(report: CloudRecord): string {
  const tasks = tasksOf(report);
  if (tasks.length === 0) return 'Olvy';
  return [...new Set(tasks.map((task) => companionName(task.helper_name)))].join(', ');
}

/** "Running" while open, else how long ago it was finalised (else created). */
export const whenText = (item: CloudRecord, now: number) =>
  item.is_open === true ? 'Running' : formatRelative(item.finalized_at || item.created_at, now);

/** The tasks' heading: "{n} tasks" for more than one, else "Done". */
export function tasksHeading(report: CloudRecord): string {
  const count = tasksOf(report).length;
  return count > 1 ? `${count} tasks` : 'Done';
}

/** The record's foot: "Filed …", with " · finalized …" once finalised. */
export function filedLine(report: CloudRecord): string {
  const filed = `Filed ${formatDateTime(report.created_at)}`;
  return report.finalized_at ? `${filed} · finalized ${formatDateTime(report.finalized_at)}` : filed;
}
