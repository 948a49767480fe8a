import { ToolsView } from '../../features/tools/components/tools-view';

export default function Tools() {
  return <ToolsView />;
}
