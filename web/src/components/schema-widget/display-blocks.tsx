// The block table: each block type the frame can draw, by its name.
import type { BlockComponent } from './block-kit';
import { ChartBlock } from './chart-block';
import { ActivityBlock, ConversationListBlock, ErrorsBlock } from './feed-blocks';
import { ButtonRowBlock, FilterBarBlock } from './action-blocks';
import { FormBlock } from './form-block';
import { KanbanBlock } from './kanban-block';
import { KnowledgeListBlock } from './knowledge-list-block';
import { GaugeBlock, ProgressBlock, StatBlock } from './figure-blocks';
import { BadgeBlock, CalendarBlock, NoteBlock } from './plain-blocks';
import { ListBlock, TableBlock, TimelineBlock } from './record-blocks';

export const displayBlocks: Readonly<Record<string, BlockComponent>> = {
  stat: StatBlock,
  chart: ChartBlock,
  table: TableBlock,
  list: ListBlock,
  badge: BadgeBlock,
  progress: ProgressBlock,
  gauge: GaugeBlock,
  timeline: TimelineBlock,
  calendar: CalendarBlock,
  note: NoteBlock,
  conversation_list: ConversationListBlock,
  activity: ActivityBlock,
  errors: ErrorsBlock,
  kanban: KanbanBlock,
  form: FormBlock,
  button_row: ButtonRowBlock,
  filter_bar: FilterBarBlock,
  knowledge_list: KnowledgeListBlock,
};
