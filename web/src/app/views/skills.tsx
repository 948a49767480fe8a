// The skills page, inserting documents through the knowledge views' content picker.
import { ContentPicker } from '../../features/knowledge/components/content-picker';
import { SkillsView, type PickerComponent } from '../../features/skills/components/skills-view';

const Picker: PickerComponent = ContentPicker as PickerComponent;

export default function SkillsPage() {
  return <SkillsView Picker={Picker} />;
}
